// `Builtin`, the namespace `builtin` itself: the functions that reach the
// runtime as a whole (the text map, format and text, the caller's context,
// require, the collector's controls, printing, opening files, loading,
// compiling and evaluating code). Members are called on `builtin`.
#pragma once
#include "runtime/object/class.h"

void bind_builtin_members(Class* builtin);
