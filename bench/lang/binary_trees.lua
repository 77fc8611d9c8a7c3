-- Many short-lived binary trees of two-slot tables next to one that lives
-- throughout: allocation and collection.
local function make(d)
  if d == 0 then return {false, false} end
  return {make(d - 1), make(d - 1)}
end
local function check(t)
  local l = t[1]
  if not l then return 1 end
  return 1 + check(l) + check(t[2])
end
local max_depth = 14
local sum = check(make(max_depth + 1))
local long_lived = make(max_depth)
for d = 4, max_depth, 2 do
  local count = 1 << (max_depth - d + 4)
  for _ = 1, count do sum = sum + check(make(d)) end
end
sum = sum + check(long_lived)
print(sum)
