// Checks a code unit read from outside before the machine may run it: every
// instruction decodes, every jump lands on an instruction inside the unit,
// every register stays inside its frame and every table index and record
// position is in range. The machine itself trusts its code.
#pragma once

struct Code;

// True when the unit is sound; false (nothing raised) otherwise.
bool verify_code(const Code& code);
