// Values: a call's surplus results as a list of {head, tail} cells; a tail is
// another Values or undefined.
#pragma once
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

struct Values : ObjectHeader {
  ScriptValue head;
  ScriptValue tail;

  static const OpsTable ops;
  static HostClassRecord host_class;

  void init(const ScriptValue& head_value, const ScriptValue& tail_value);
  void assign(const ScriptValue& head_value, const ScriptValue& tail_value);
  static void release_members(ObjectHeader* object);
};

ScriptValue make_values1(const ScriptValue& head);
ScriptValue make_values2(const ScriptValue& a, const ScriptValue& b);
