-- Actors of six kinds on one base class grown as a game's actor class
-- grows: two dozen state fields and a few handlers, each kind overriding
-- `think`. Every frame reads most of an actor's fields from outside before
-- its hot method.
local Actor = {}
Actor.__index = Actor
function Actor.new(k)
  return setmetatable({id = 0, x = 0, y = 0, vx = 1, vy = 0, hp = 100, mp = 10, st = 0,
    tm = 0, face = 1, layer = 0, team = 0, combo = 0, stun = 0, armor = 0, speed = 1,
    gold = 0, ax = 0, ay = 0, jump = 0, dash = 0, cool = 0, anim = 0, alpha = 255}, k)
end
function Actor:move() self.x = (self.x + self.vx * self.speed) & 1023; self.y = (self.y + self.vy) & 511; return self.x end
function Actor:hurt(d) self.hp = self.hp - (d - self.armor); if self.hp < 0 then self.hp = self.hp + 100 end; return self.hp end
function Actor:tick() self.tm = (self.tm + 1) & 63; self.anim = (self.anim + 1) & 7; return self.tm end
function Actor:think() return 0 end
local function kind(think)
  local k = setmetatable({}, Actor)
  k.__index = k
  k.think = think
  return k
end
local kinds = {
  kind(function(self) return self.x & 3 end),
  kind(function(self) return self.y & 3 end),
  kind(function(self) self.mp = (self.mp + 1) & 15; return self.mp end),
  kind(function(self) self.gold = self.gold + 1; return 1 end),
  kind(function(self) return self.armor end),
  kind(function(self) self.combo = (self.combo + 1) & 3; return self.combo end),
}
local actors = {}
for i = 0, 23 do
  local a = Actor.new(kinds[i % 6 + 1])
  a.id = i; a.x = i * 37 & 1023; a.y = i * 11 & 511; a.vx = (i % 5) - 2; a.vy = (i % 3) - 1
  a.armor = i % 4; a.team = i & 1; a.speed = 1 + (i % 2)
  actors[#actors + 1] = a
end
local sum = 0
for frame = 0, 2999 do
  for i = 1, #actors do
    local a = actors[i]
    a:move()
    a:tick()
    if (a.id + frame) % 7 == 0 then a:hurt(3) end
    a.face = a.vx < 0 and -1 or 1
    a.cool = (a.cool + a.stun) & 15
    sum = sum + a.hp + a.mp + a.st + a.tm + a.face + a.layer + a.team + a.combo
    sum = sum + a.stun + a.gold + a.ax + a.ay + a.jump + a.dash + a.cool + a.anim + a.alpha
    sum = sum + a:think()
    sum = sum & 0xFFFFFF
  end
end
local total = 0
for i = 1, #actors do total = total + actors[i].hp * i + actors[i].gold end
print(string.format("%d %d", sum, total))
