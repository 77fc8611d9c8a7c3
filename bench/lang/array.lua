-- Append 1M integers to a table, then read them by index and by iteration.
local n = 1000000
local a = {}
for i = 0, n - 1 do a[#a + 1] = i & 1023 end
local s = 0
local size = #a
for i = 1, size do s = s + a[i] end
local t = 0
for _, v in ipairs(a) do t = t + v end
print(s + t + size)
