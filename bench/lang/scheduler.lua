-- An OO task scheduler: tasks of three kinds in a priority list pass
-- packets through queues of linked tables; each step dispatches to the
-- first runnable task through methods and nil tests.
local Packet = {}
Packet.__index = Packet
function Packet.new(dest) return setmetatable({link = nil, dest = dest, count = 0}, Packet) end
function Packet:append_to(queue)
  self.link = nil
  if queue == nil then return self end
  local p = queue
  while p.link ~= nil do p = p.link end
  p.link = self
  return queue
end

local Task = {}
Task.__index = Task
function Task.new(class, id, pri)
  return setmetatable({next = nil, id = id, pri = pri, queue = nil, held = false, runs = 0}, class)
end
function Task:runnable() return not self.held and self.queue ~= nil end
function Task:take() local p = self.queue; self.queue = p.link; self.runs = self.runs + 1; return p end

local Worker = setmetatable({}, {__index = Task})
Worker.__index = Worker
function Worker:run(s)
  local p = self:take()
  p.count = p.count + 1
  if p.count % 3 == 0 then p.dest = s:handler_for(p.count) else p.dest = (self.id + 1) % s.workers end
  s:send(p)
end

local Handler = setmetatable({}, {__index = Task})
Handler.__index = Handler
function Handler:run(s)
  local p = self:take()
  self.total = (self.total or 0) + p.count
  if p.count > 40 then p.count = 0 end
  p.dest = (self.id * 7 + p.count) % s.workers
  s:send(p)
end

local Idle = setmetatable({}, {__index = Task})
Idle.__index = Idle
function Idle:runnable() return true end
function Idle:run(s)
  self.runs = self.runs + 1
  self.seed = ((self.seed or 1) * 1103515245 + 12345) & 0x7fffffff
  local t = s:task((self.seed >> 8) % s:size())
  if t ~= self then t.held = not t.held end
end

local Scheduler = {}
Scheduler.__index = Scheduler
function Scheduler.new(workers, handlers)
  return setmetatable({first = nil, table = {}, workers = workers, handlers = handlers,
                       sent = 0, count = workers + handlers + 1}, Scheduler)
end
function Scheduler:size() return self.count end
function Scheduler:task(id) return self.table[id + 1] end
function Scheduler:handler_for(n) return self.workers + n % self.handlers end
function Scheduler:add(t)
  self.table[t.id + 1] = t
  if self.first == nil or self.first.pri < t.pri then t.next = self.first; self.first = t; return end
  local p = self.first
  while p.next ~= nil and p.next.pri >= t.pri do p = p.next end
  t.next = p.next
  p.next = t
end
function Scheduler:send(p)
  local t = self.table[p.dest + 1]
  t.queue = p:append_to(t.queue)
  self.sent = self.sent + 1
end
function Scheduler:run(steps)
  for step = 1, steps do
    local t = self.first
    while t ~= nil and not t:runnable() do t = t.next end
    if t == nil then return end
    t:run(self)
  end
end

local s = Scheduler.new(5, 2)
for i = 0, 4 do s:add(Task.new(Worker, i, 10 + i)) end
for i = 0, 1 do s:add(Task.new(Handler, 5 + i, 20 + i)) end
s:add(Task.new(Idle, 7, 0))
for i = 0, 5 do s:send(Packet.new(i % 5)) end
s:run(600000)
local sum = s.sent
for i = 0, s:size() - 1 do sum = sum + s:task(i).runs * (i + 1) end
for i = 5, 6 do sum = sum + s:task(i).total end
print(sum)
