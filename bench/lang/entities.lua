-- Game entities of nine kinds updated in turn at the same places: short
-- field names (x, y, vx, vy, hp, id) read and written from outside the
-- classes, a method each kind defines, and a stack of pending hits read at
-- its back and tested with a comparison, as a game's frame would.
local function kind(vx, vy, hp, n)
  local k = {}
  k.__index = k
  k.step = function() return n end
  k.new = function() return setmetatable({id = 0, x = 0, y = 0, vx = vx, vy = vy, hp = hp}, k) end
  return k
end
local kinds = {
  kind(1, 0, 40, 1), kind(3, 0, 30, 2), kind(1, -4, 35, 3), kind(2, -1, 20, 4), kind(0, 5, 25, 5),
  kind(0, 0, 80, 6), kind(0, 0, 60, 7), kind(-1, 0, 90, 8), kind(-2, 1, 200, 9),
}
local es = {}
for i = 0, 26 do
  local e = kinds[i % 9 + 1].new()
  e.id = i; e.x = i * 7 & 255; e.y = i * 13 & 127
  es[#es + 1] = e
end
local hits = {5, 3, 8}
local score = 0
for frame = 0, 3999 do
  for i = 1, #es do
    local e = es[i]
    e.x = (e.x + e.vx) & 255
    e.y = (e.y + e.vy) & 127
    if (e.id & 7) < 4 then e.hp = e.hp - hits[#hits] end
    if e.hp < 0 then e.hp = e.hp + 100 end
    score = score + e:step() + (e.x ~ e.y)
  end
  hits[#hits + 1] = frame & 7
  table.remove(hits, 1)
end
local sum = 0
for i = 1, #es do sum = sum + es[i].hp * i end
print(string.format("%d %d", score, sum))
