// The names messages give values.
#pragma once
#include "runtime/object/class.h"

// "null", "3", "1.5", a string itself, "outer::key" for a named member,
// a class's or function's name, else "(instance of Class)".
ScriptValue object_name(const ScriptValue& value);
