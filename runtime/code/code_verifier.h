// Checks a code unit read from outside before the machine may run it: every
// instruction decodes, every jump lands on an instruction inside the unit,
// every register stays inside its frame, every table index and record
// position is in range, and along every path try records, scopes and the
// value stack stay balanced (code_flow.h). The machine itself trusts its
// code, apart from the one check code_flow.h describes.
#pragma once

struct Code;

// True when the unit is sound, after recording in it what the machine must
// still check while it runs; false (nothing raised) otherwise.
bool verify_code(Code& code);
