// The undefined-name error: "XRE1021" with the nearest known name of the
// code unit as a suggestion, or "XRE1015" when there is none.
#pragma once
#include "runtime/core/value.h"

class Interpreter;
struct Code;

void raise_undefined_name(Interpreter* in, const Code* code, const ScriptValue& name);
