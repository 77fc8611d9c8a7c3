// Hand-assembled code units shared by the serialisation and verifier tests.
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
