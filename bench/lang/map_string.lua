-- 100k string keys: made once, inserted into a table, looked up ten times.
local n = 100000
local keys = {}
for i = 0, n - 1 do keys[i + 1] = string.format("key%d", i) end
local m, count = {}, 0
for i = 1, n do m[keys[i]] = i - 1; count = count + 1 end
local s = 0
for _ = 1, 10 do
  for i = 1, n do s = s + (m[keys[i]] & 255) end
end
print(s + count)
