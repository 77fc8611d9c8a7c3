-- Dynamic dispatch on two classes, each toggling a field per call.
local Flip = {}
Flip.__index = Flip
function Flip.new() return setmetatable({on = false}, Flip) end
function Flip:step() self.on = not self.on; if self.on then return 1 else return 0 end end
local Flop = {}
Flop.__index = Flop
function Flop.new() return setmetatable({on = true}, Flop) end
function Flop:step() self.on = not self.on; if self.on then return 2 else return 0 end end

local objs = {Flip.new(), Flop.new()}
local n = 0
for i = 0, 300000 - 1 do
  local o = objs[(i & 1) + 1]
  n = n + o:step(); n = n + o:step(); n = n + o:step(); n = n + o:step(); n = n + o:step()
  n = n + o:step(); n = n + o:step(); n = n + o:step(); n = n + o:step(); n = n + o:step()
end
print(n)
