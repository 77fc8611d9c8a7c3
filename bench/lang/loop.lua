-- A tight counted loop summing an integer and a float.
local s, f = 0, 0.0
for i = 0, 10000000 - 1 do
  s = s + (i & 15)
  f = f + 0.5
end
print(s + math.tointeger(f))
