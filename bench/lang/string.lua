-- Lines built by concatenation and formatting, joined into one long string.
local parts, total = {}, 0
for i = 0, 300000 - 1 do
  local line = "k" .. string.format("%d", i) .. "=" .. string.format("%x", i * 7 & 65535) .. ";"
  total = total + #line
  parts[#parts + 1] = line
end
local all = table.concat(parts)
print(#all + total)
