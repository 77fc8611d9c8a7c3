// Instance-variable initialisers that only store constants, run without
// entering the instruction loop.
#pragma once
#include "runtime/core/value.h"

class Interpreter;
struct ScriptObject;

// Stores the constants `initialiser` would store into `instance` and
// returns true; false when it does anything else or when entering it could
// be observed, and the caller must call it (which repeats any stores made).
bool store_constant_initialisers(Interpreter* in, const ScriptValue& initialiser, ScriptObject* instance);
