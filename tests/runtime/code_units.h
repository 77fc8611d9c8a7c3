// Hand-assembled code units shared by the machine, serialisation and
// verifier tests and the machine benchmarks.
#pragma once
#include "assembler.h"

// A unit whose top level stores a closure computing fib(n) in the file
// variable "fib" and returns it; exercises jumps, a fused test and branch,
// file variables, constants, identifiers and a handler record.
inline ScriptValue fib_unit(Assembler& as) {
  as.file_scope({"fib"});
  as.function(0, 0, 0, 0, 0, 5);
  int closure = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(closure, 2, 3);
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  int body = as.here();
  int two = as.constant(ScriptValue::from_int(2));
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, two));
  as.emit(Insn(OP_TEST_LESS).b(1, -1).b(2, 0).b(3, 1));
  int branch = as.emit(Insn(OP_BRANCH).b(1, 2));
  int small = as.emit(Insn(OP_RETURN_VALUES).b(1, -1).b(2, 1));
  int recurse = as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 3).b(2, 1));
  as.emit(Insn(OP_SUBTRACT).b(1, 2).b(2, -1).b(3, 3).b(4, 4));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 1));
  as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 4).b(2, 2));
  as.emit(Insn(OP_SUBTRACT).b(1, 3).b(2, -1).b(3, 4).b(4, 5));
  as.emit(Insn(OP_CALL_VALUE).b(1, 2).b(2, 1).b(3, 0).b(4, 3).b(5, 1));
  as.emit(Insn(OP_ADD).b(1, 1).b(2, 1).b(3, 2).b(4, 3));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  as.patch(branch, 1, small - branch);
  as.patch(branch, 2, recurse - branch);
  int f = as.function(body, 1, 1, 1, 1, 0, {"n"}, "fib");
  as.patch(closure, 1, f);
  as.handler(0, 0, 0);
  LineRecord line{0, 1};
  as.code->lines.push_back(&line);
  return as.finish();
}

// A top level updating the file variable "s" (of "s" and "t") in both
// forms of update_file_var: s = 5; s *= 3 (read in place); s -= 3 (value
// read before); s++; it returns s, 13. Word positions: the updates at 6, 14
// and 20, each followed by its set_file_var; get_file_var at 12.
inline ScriptValue update_unit(Assembler& as) {
  as.file_scope({"s", "t"});
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 5));
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 1).b(2, 3));
  as.emit(Insn(OP_UPDATE_FILE_VAR).b(1, 0).w(1, 0).b(4, 1).b(5, OP_MULTIPLY).b(6, 2).b(7, UPDATE_READS_VARIABLE));
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_UPDATE_FILE_VAR).b(1, 0).w(1, 0).b(4, 1).b(5, OP_SUBTRACT).b(6, 2));
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_UPDATE_FILE_VAR).b(1, 0).w(1, 0).b(5, OP_INCREMENT).b(6, 2).b(7, UPDATE_READS_VARIABLE));
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  as.handler(0, 0, 0);
  return as.finish();
}

// A top level that makes a closure and returns it. The closure instruction
// is returned for the caller to point at the function it assembles next.
inline int closure_returning_top_level(Assembler& as) {
  as.function(0, 0, 0, 0, 0, 5);
  int closure = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(closure, 2, 3);
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  return closure;
}

// A lambda returning its two variables: the first argument and the rest.
inline ScriptValue first_and_rest_lambda() {
  Assembler as;
  int closure = closure_returning_top_level(as);
  int body = as.emit(Insn(OP_RETURN_VALUES).b(1, -2).b(2, 2));
  as.patch(closure, 1, as.function(body, 2, 2, 0, 0, 4, {"x", "rest"}));
  return call_with(as.finish(), {})[0];
}

// A unit that raises, inside a try, the value `load_raised` puts in r0, and
// returns what its catch receives.
inline ScriptValue raise_and_catch_unit(Assembler& as, const Insn& load_raised) {
  as.function(0, 0, 0, 0, 0, 5);
  int try_at = as.emit(Insn(OP_ENTER_TRY));
  as.emit(load_raised);
  as.emit(Insn(OP_STACK_PUSH).b(1, 0));
  as.emit(Insn(OP_RAISE));
  int catch_at = as.emit(Insn(OP_STACK_POP).b(1, 1));
  as.emit(Insn(OP_STACK_POP).b(1, 2));
  int end = as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  as.patch(try_at, 1, as.handler(catch_at, 0, end));
  return as.finish();
}

// The start of a top level that builds a class in r0: its record, with
// `members` member slots and `instance_variables` fields, is returned.
// Methods follow through define_method, then OP_END_CLASS.
inline int begin_class_unit(Assembler& as, int members, int instance_variables) {
  as.function(0, 0, 0, 0, 0, 5);
  int record = as.class_record(members, instance_variables);
  as.emit(Insn(OP_BEGIN_CLASS).b(1, 0).w(1, record));
  as.emit(Insn(OP_LOAD_SPECIAL).b(1, 2).b(2, 1));
  return record;
}

// Defines a method in member slot `slot` of the class being built, under
// the identifier `name`. The closure instruction is returned for the caller
// to point at the method's function.
inline int define_method(Assembler& as, int slot, int name) {
  int closure = as.emit(Insn(OP_NEW_CLOSURE).b(1, 1));
  as.patch(closure, 2, 3);
  as.emit(Insn(OP_DEFINE_IN_CLASS).w(1, slot).w(2, name).b(6, 2).b(7, 0).b(8, 1));
  return closure;
}
