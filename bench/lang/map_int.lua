-- Insert 1M integer keys (a sparse set, so the hash part) and look them up.
local n = 1000000
local m, count = {}, 0
for i = 0, n - 1 do m[i * 3] = i; count = count + 1 end
local s = 0
for i = 0, n - 1 do s = s + (m[i * 3] & 255) end
print(s + count)
