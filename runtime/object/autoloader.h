// AutoLoader: a class-like object with a list of load paths; `lib` is one.
// A member it lacks is looked for as a module along the paths
// (autoloader_find_member, runtime/code/compile_interface); start-up makes
// `lib` and its operation table (runtime/bind/runtime_start.cpp).
#pragma once
#include "runtime/object/class.h"

struct AutoLoader : Class {
  ScriptValue load_paths;
  static const OpsTable ops;
};
