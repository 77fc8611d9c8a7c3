// IterableForwarder: the member that `Iterable` gets for each `Iterator`
// member. Calling it sends "each" to `this` and then the remembered member
// to the result, with the arguments of the call, so every iterable value
// answers the iterator methods through its own iterator.
#pragma once
#include "runtime/core/script_object.h"

struct IterableForwarder : ScriptObject {
  ScriptValue name;

  static const OpsTable ops;
};

ScriptValue new_iterable_forwarder(const ScriptValue& name);
