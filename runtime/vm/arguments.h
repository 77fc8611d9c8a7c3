// Arguments: a call's arguments as a value, for functions with a rest
// parameter, native varargs and spreading into another call.
#pragma once
#include "runtime/core/host_class.h"
#include "runtime/core/script_object.h"
#include "runtime/core/value_array.h"

struct Code;
struct FunctionRecord;
class Interpreter;

struct Arguments : ScriptObject {
  ValueArray ordered;  // in call order
  ValueArray named;    // name, value, name, value... in call order

  static const OpsTable ops;
  static Arguments* of(const ScriptValue& value);  // null unless an Arguments
  int32_t ordered_count() const { return ordered.count; }
  int32_t named_count() const { return named.count / 2; }
  void add(const ScriptValue& value) { ordered.push_back(value); }
  void add_named(const ScriptValue& name, const ScriptValue& value);
  // "op_at": an Int index into the ordered part or a name into the named
  // part; undefined when absent.
  ScriptValue at(const ScriptValue& key) const;
};

extern HostClassRecord class_record_Arguments;

ScriptValue new_arguments();
// Ordered arguments of the current call from `first` on, and its named ones
// (except those whose names are given).
ScriptValue arguments_from(Interpreter* interpreter, int32_t first);
ScriptValue arguments_except(Interpreter* interpreter, int32_t first, const ScriptValue* names, int32_t count);
ScriptValue arguments_for(Interpreter* interpreter, const Code* code, const FunctionRecord* function);
// Spreads an Arguments into the argument area at register `start` holding
// `ordered` values and `named` pairs; updates both counts.
void spread_arguments_into(Interpreter* interpreter, int32_t start, int32_t& ordered, int32_t& named,
                           const ScriptValue& arguments);
