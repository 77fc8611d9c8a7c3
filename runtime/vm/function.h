// Script functions in their four forms. A Method knows its code and its
// enclosing scope; a Fun also the `this` it was made with; a Lambda is a Fun
// whose arguments are fitted to its variables; a Fiber runs on an
// Interpreter of its own and can be suspended and resumed.
#pragma once
#include "runtime/code/code_records.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

struct Code;
class Interpreter;

struct Method : ObjectHeader {
  ScriptValue outer;  // the enclosing Frame, may be null
  ScriptValue code;   // the Code
  const FunctionRecord* function = nullptr;
  const uint16_t* entry = nullptr;
  // The ordered-argument count a call may bring to enter without fitting
  // or binding anything, fixed when the function is made; -1 for none, and
  // for a function returning a constant (its record says so), which the
  // loop's calls then try in place only where entering a function fails
  // (so calls of every other function pay nothing for it).
  int32_t plain_arity = -1;

  Code* code_unit() const { return reinterpret_cast<Code*>(code.object()); }
  ScriptValue name() const;  // the function's identifier, or the empty string
};

struct Fun : Method {
  ScriptValue self;
};

struct Lambda : Fun {};

struct Fiber : Fun {
  ScriptValue interpreter;  // its own Interpreter while started
  const uint16_t* resume_pc = nullptr;
  uint8_t alive = 1;
  uint8_t running = 0;

  // "halt": stops a suspended fiber, running its pending finally blocks.
  static void halt(ObjectHeader* object);
  // "reset": back to fresh; returns false (with "XRE1035") while running.
  static bool reset(Fiber* fiber);
};

extern HostClassRecord class_record_Method;
extern HostClassRecord class_record_Fun;
extern HostClassRecord class_record_Lambda;
extern HostClassRecord class_record_Fiber;

ScriptValue new_method(const ScriptValue& outer, const ScriptValue& code, const FunctionRecord* function);
ScriptValue new_fun(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                    const FunctionRecord* function);
ScriptValue new_lambda(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                       const FunctionRecord* function);
ScriptValue new_fiber(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                      const FunctionRecord* function);
// The function a closure instruction makes: its kind by the record, taking
// over `outer`.
ScriptValue new_closure(const FunctionRecord* function, ScriptValue&& outer, const ScriptValue& self, Code* unit);

// The call entries of the four types (the frame is already pushed).
void call_method_object(Method* method, Interpreter* interpreter);
void call_fun_object(Fun* fun, Interpreter* interpreter);
void call_lambda_object(Lambda* lambda, Interpreter* interpreter);
void call_fiber_object(Fiber* fiber, Interpreter* interpreter, bool iterator);

// The function record of any script function value, or null.
const Method* as_script_function(const ScriptValue& value);
