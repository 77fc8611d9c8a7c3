-- Object creation: a small class with initialised fields and an initializer
-- taking two arguments; one method call reads the instance back.
local Actor = {}
Actor.__index = Actor
function Actor.new(i, k)
  local self = setmetatable({x = 0.0, y = 0.0, hp = 100, tag = 0}, Actor)
  self:initialize(i, k)
  return self
end
function Actor:initialize(i, k) self.x = i; self.tag = k end
function Actor:score() return self.hp + self.tag end

local n = 0
for i = 0, 300000 - 1 do
  local a = Actor.new(i, i & 7)
  n = n + a:score()
end
print(n)
