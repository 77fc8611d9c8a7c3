-- A binary-heap event queue of objects: events ordered by time (then by
-- sequence number) are popped and each schedules a successor at a
-- pseudo-random later time.
local Event = {}
Event.__index = Event
function Event.new(time, seq, kind) return setmetatable({time = time, seq = seq, kind = kind}, Event) end
function Event:before(other)
  return self.time < other.time or (self.time == other.time and self.seq < other.seq)
end

local EventQueue = {}
EventQueue.__index = EventQueue
function EventQueue.new() return setmetatable({heap = {}}, EventQueue) end
function EventQueue:size() return #self.heap end
function EventQueue:push(e)
  local h = self.heap
  h[#h + 1] = e
  local i = #h
  while i > 1 do
    local parent = i >> 1
    local p = h[parent]
    if not e:before(p) then break end
    h[i] = p
    i = parent
  end
  h[i] = e
end
function EventQueue:pop()
  local h = self.heap
  local top = h[1]
  local last = h[#h]
  h[#h] = nil
  local n = #h
  if n > 0 then
    local i = 1
    while true do
      local c = 2 * i
      if c > n then break end
      if c + 1 <= n and h[c + 1]:before(h[c]) then c = c + 1 end
      if not h[c]:before(last) then break end
      h[i] = h[c]
      i = c
    end
    h[i] = last
  end
  return top
end

local q = EventQueue.new()
local seed, seq = 7, 0
for i = 0, 2000 - 1 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  q:push(Event.new((seed >> 8) % 1000, seq, i % 4))
  seq = seq + 1
end
local sum = 0
for step = 1, 100000 do
  local e = q:pop()
  sum = (sum + e.time * (e.kind + 1)) & 0xffffff
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  q:push(Event.new(e.time + 1 + (seed >> 8) % 500, seq, (e.kind + 1) % 4))
  seq = seq + 1
end
print(string.format("%d %d", sum, q:size()))
