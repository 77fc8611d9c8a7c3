// Evaluation in a caller's context: the top level of a code unit runs with
// the `self` of a frame further down the stack, and the machine is told how
// many frames lie between, so by-name accesses can reach that frame.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

class Interpreter;
struct CallFrame;

// `level` counts frames down from the top of the current interpreter (1 is
// the frame below the running native function), continuing into parent
// interpreters. Undefined when the code is falsy or not a unit, or when no
// frame running a script function lies at that level.
ScriptValue eval_at_level(const ScriptValue& code, int32_t level);

// The variable `name` as seen from the frame `level` frames below the top of
// `in` (counting into parent interpreters): that frame's open scopes from the
// innermost, then the scopes its function closed over, then the members of
// its code unit. Null when none has the name.
const ScriptValue* evaluated_variable(Interpreter* in, int32_t level, const ScriptValue& name);
// Stores `value` into the variable `name` found the same way; false when
// none has it. A write never lands in a class member or in an inherited
// member of the unit, as a bare-name assignment could not either.
bool assign_evaluated_variable(Interpreter* in, int32_t level, const ScriptValue& name, const ScriptValue& value);
