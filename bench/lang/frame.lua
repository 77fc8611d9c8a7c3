-- Game frames: 1,000 actors, each with a passive method called once per
-- frame for 600 frames, moving, bouncing and clamping through a helper.
local function clampi(v, lo, hi)
  if v < lo then return lo elseif v > hi then return hi else return v end
end

local Actor = {}
Actor.__index = Actor
function Actor.new(i)
  return setmetatable({
    x = (i * 37 % 640) + 0.0, y = (i * 91 % 480) + 0.0,
    vx = ((i % 7) - 3) * 0.25, vy = ((i % 5) - 2) * 0.5,
    energy = i % 100, bounces = 0,
  }, Actor)
end
function Actor:passive()
  self.x = self.x + self.vx
  self.y = self.y + self.vy
  if self.x < 0.0 or self.x > 640.0 then self.vx = -self.vx; self.bounces = self.bounces + 1 end
  if self.y < 0.0 or self.y > 480.0 then self.vy = -self.vy; self.bounces = self.bounces + 1 end
  self.energy = clampi(self.energy + (self.bounces & 3) - 1, 0, 100)
end
function Actor:score()
  return math.tointeger(math.floor(self.x)) + math.tointeger(math.floor(self.y)) + self.energy + self.bounces
end

local actors = {}
for i = 0, 999 do actors[i + 1] = Actor.new(i) end
for _ = 1, 600 do
  for i = 1, 1000 do actors[i]:passive() end
end
local s = 0
for i = 1, 1000 do s = s + actors[i]:score() end
print(s)
