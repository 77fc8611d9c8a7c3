-- String building over many records: lines made by formatting and "..",
-- joined into one text, then split back into lines and fields whose
-- numbers are read again with tonumber.
local lines = {}
for i = 0, 30000 - 1 do
  local name = "item" .. string.format("%x", i * 13 & 4095)
  lines[#lines + 1] = string.format("%d,%s,%d", i, name, i * 7 % 1000) .. ",ok"
end
local text = table.concat(lines, "\n")
local ids, names, qty, count = 0, 0, 0, 0
for line in text:gmatch("[^\n]+") do
  local k = 0
  for f in line:gmatch("[^,]+") do
    if k == 0 then ids = ids + tonumber(f)
    elseif k == 1 then names = names + #f
    elseif k == 2 then qty = qty + tonumber(f) end
    k = k + 1
  end
  count = count + 1
end
print(string.format("%d %d %d %d %d", #text, count, ids, names, qty))
