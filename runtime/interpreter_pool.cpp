/*
 * Keeps one process-wide current interpreter and a pool of up to eight idle interpreters for
 * reuse, and records pending errors on an interpreter. Taking pops the most recently returned
 * interpreter or allocates a new one. Returning clears its pending exception and keeps it only
 * while the pool has room, deleting it otherwise. The raise functions fill an interpreter's
 * pending exception, error class and key, and do nothing without an interpreter.
 */
#include <vector>

#include "runtime/error.h"
#include "runtime/interpreter.h"

namespace {
Interpreter* current = nullptr;
constexpr std::size_t POOL_KEEP = 8;
// A function-local static, so the pool is built on first use.
std::vector<Interpreter*>& idle() {
    static std::vector<Interpreter*> pool;
    return pool;
}
}  // namespace

Interpreter* current_interpreter() { return current; }
void set_current_interpreter(Interpreter* interpreter) { current = interpreter; }

Interpreter* take_pooled_interpreter() {
    auto& pool = idle();
    // With an empty pool the caller gets a fresh allocation, which it owns until it hands it back.
    if (pool.empty()) return new Interpreter();
    Interpreter* interpreter = pool.back();
    pool.pop_back();
    return interpreter;
}

void return_pooled_interpreter(Interpreter* interpreter) {
    // Cleared before pooling so that the next taker starts with no pending exception.
    interpreter->clear_exception();
    auto& pool = idle();
    // With eight already idle, the ninth interpreter returned is deleted.
    if (pool.size() < POOL_KEEP)
        pool.push_back(interpreter);
    else
        delete interpreter;
}

std::size_t pooled_interpreter_count() { return idle().size(); }

void clear_interpreter_pool() {
    for (Interpreter* interpreter : idle()) delete interpreter;
    idle().clear();
}

void raise_missing_member(Interpreter* interpreter, const ScriptValue& target, const char*) {
    if (!interpreter) return;
    // The target's type goes in the bits from 8 up, above the immediate tag.
    interpreter->pending_exception = ScriptValue::make_bits(TYPE_IMMEDIATE | (target.type() << 8), 0);
    interpreter->pending_error_class = "RuntimeError";
    interpreter->pending_error_key = "XRE1015";
}

void raise_error(const char* error_class, const char* key, std::initializer_list<ErrorArg>) {
    // An error raised while no interpreter is current is dropped.
    Interpreter* interpreter = current_interpreter();
    if (!interpreter) return;
    interpreter->pending_exception = ScriptValue::make_bits(TYPE_IMMEDIATE, 0);
    interpreter->pending_error_class = error_class;
    interpreter->pending_error_key = key;
}
