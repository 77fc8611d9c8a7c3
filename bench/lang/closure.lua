-- A closure made and called on every step, and a counter closure whose
-- captured variable is updated.
local function adder(k) return function(x) return x + k end end
local function make_counter() local c = 0; return function() c = c + 1; return c end end
local tick = make_counter()
local s = 0
for i = 0, 1000000 - 1 do
  local f = adder(i & 255)
  s = s + f(i & 7)
  s = s + (tick() & 1)
end
print(s)
