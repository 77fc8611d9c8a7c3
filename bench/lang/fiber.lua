-- 1M yield and resume round trips with a coroutine.
local counter = coroutine.wrap(function()
  local i = 0
  while true do
    coroutine.yield(i)
    i = i + 1
  end
end)
local s = 0
for _ = 1, 1000000 do s = s + (counter() & 255) end
print(s)
