-- Sorting with a comparator function: a top-down merge sort over records,
-- by one field and then by another, on pseudo-random data.
local function merge_sort(a, tmp, lo, hi, less)
  if hi - lo < 2 then return end
  local mid = (lo + hi) >> 1
  merge_sort(a, tmp, lo, mid, less)
  merge_sort(a, tmp, mid, hi, less)
  local i, j, k = lo, mid, lo
  while i < mid and j < hi do
    if less(a[j], a[i]) then tmp[k] = a[j]; j = j + 1 else tmp[k] = a[i]; i = i + 1 end
    k = k + 1
  end
  while i < mid do tmp[k] = a[i]; i = i + 1; k = k + 1 end
  while j < hi do tmp[k] = a[j]; j = j + 1; k = k + 1 end
  for k = lo, hi - 1 do a[k] = tmp[k] end
end

local function sort(a, less) merge_sort(a, {}, 1, #a + 1, less) end

local seed = 42
local records = {}
for i = 0, 20000 - 1 do
  seed = (seed * 1103515245 + 12345) & 0x7fffffff
  records[#records + 1] = {key = (seed >> 8) % 1000, rank = i}
end
local sum = 0
for round = 1, 3 do
  sort(records, function(x, y) return x.key < y.key end)
  sum = sum + records[1].key + records[#records].rank
  sort(records, function(x, y) return x.rank > y.rank end)
  sum = sum + records[1].rank + records[10001].key
end
for i = 0, #records - 1, 97 do sum = sum + records[i + 1].key * (i & 15) end
print(sum)
