// What the builtin-class table says about each class, and the bindings each
// part of the library contributes: member binding, the extra callback and the
// native constructor.
#pragma once
#include "runtime/object/class.h"

// Registers the builtin classes in their fixed order (once per process).
void register_builtin_classes();

struct BuiltinClass {
  HostClassRecord* record;
  const char* name;         // the record's name
  const char* script_name;  // its name in its namespace
  HostClassRecord* space;   // the namespace's record; null for `builtin`
  HostClassRecord* bases[2];
  uint8_t flags;
};

struct BuiltinBinding {
  void (*members)(Class* klass) = nullptr;
  void (*extra)(Class* klass) = nullptr;
  void (*constructor)(Class* klass) = nullptr;
};

BuiltinBinding builtin_binding_for(const HostClassRecord* record);

// `Builtin`'s own setup: based on `global`, named "builtin" in `lib` and in
// itself, a singleton.
void setup_builtin_namespace(Class* builtin);
