-- A particle system: particles fall under gravity, bounce off the floor,
-- die when their life runs out (removed by moving the last one into their
-- place) and are respawned from an emitter each frame. Positions and speeds
-- keep few fraction bits below 512, so they are exact as 32-bit floats.
local Particle = {}
Particle.__index = Particle
function Particle.new(x, y, vx, vy, life)
  return setmetatable({x = x, y = y, vx = vx, vy = vy, life = life}, Particle)
end
function Particle:update()
  self.vy = self.vy + 0.125
  self.x = self.x + self.vx
  self.y = self.y + self.vy
  if self.y > 400.0 then self.y = 400.0; self.vy = -self.vy * 0.5 end
  self.life = self.life - 1
  return self.life > 0
end

local seed = 3
local function rand(n)
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  return (seed >> 8) % n
end
local function spawn(ps)
  ps[#ps + 1] = Particle.new(320.0, 100.0, (rand(33) - 16) * 0.125, -(rand(17) * 0.25), 20 + rand(60))
end

local ps = {}
local removed = 0
for frame = 0, 900 - 1 do
  local i = 1
  while i <= #ps do
    if ps[i]:update() then
      i = i + 1
    else
      ps[i] = ps[#ps]
      ps[#ps] = nil
      removed = removed + 1
    end
  end
  for k = 1, 40 do spawn(ps) end
end
local sx, sy = 0, 0
for i = 1, #ps do local p = ps[i]; sx = sx + math.floor(p.x * 8.0); sy = sy + math.floor(p.y * 8.0) end
print(string.format("%d %d %d %d", #ps, removed, sx, sy))
