// The few places where containers must run script code: the text of an
// arbitrary object, `op_eq` of an arbitrary element, and iterating a value
// that is neither an array nor a map. The virtual machine installs real
// implementations; until then the defaults below stand in.
#pragma once
#include "runtime/core/value.h"

// Receives one loop value (or a key and value); answers false to stop.
using ValueSink = bool (*)(void* context, const ScriptValue& value);
using PairSink = bool (*)(void* context, const ScriptValue& key, const ScriptValue& value);

struct ContainerHooks {
  // The "to_s" member's result for `value`: a string, or null when the
  // member gave something else. Default: null.
  ScriptValue (*send_to_s)(const ScriptValue& value);
  // The first result of sending "op_eq" with `other` to `value`.
  // Default: identity, which is what `Any` gives.
  ScriptValue (*send_op_eq)(const ScriptValue& value, const ScriptValue& other);
  // The one-value loop (block_first, then block_next) over `iterable`.
  // Default: raises the missing-member error for "block_first".
  void (*for_each_1)(const ScriptValue& iterable, ValueSink sink, void* context);
  // The two-value loop over `iterable`. Default: as for_each_1.
  void (*for_each_2)(const ScriptValue& iterable, PairSink sink, void* context);
};

ContainerHooks& container_hooks();
// Puts the defaults back (tests that installed their own hooks).
void reset_container_hooks();

// True while an exception is pending on the current interpreter: loops that
// call script code stop there.
bool script_error_pending();
