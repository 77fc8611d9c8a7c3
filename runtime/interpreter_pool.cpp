#include <vector>

#include "runtime/interpreter.h"

namespace {
Interpreter* current = nullptr;
constexpr std::size_t POOL_KEEP = 8;
std::vector<Interpreter*>& idle() {
    static std::vector<Interpreter*> pool;
    return pool;
}
}  // namespace

Interpreter* current_interpreter() { return current; }
void set_current_interpreter(Interpreter* interpreter) { current = interpreter; }

Interpreter* take_pooled_interpreter() {
    auto& pool = idle();
    if (pool.empty()) return new Interpreter();
    Interpreter* interpreter = pool.back();
    pool.pop_back();
    return interpreter;
}

void return_pooled_interpreter(Interpreter* interpreter) {
    interpreter->pending_exception.reset();
    auto& pool = idle();
    if (pool.size() < POOL_KEEP)
        pool.push_back(interpreter);
    else
        delete interpreter;
}

void clear_interpreter_pool() {
    for (Interpreter* interpreter : idle()) delete interpreter;
    idle().clear();
}

void raise_missing_member(Interpreter* interpreter, const ScriptValue& target, const char*) {
    if (!interpreter) return;
    interpreter->pending_exception = ScriptValue::make_bits(TYPE_IMMEDIATE | (target.type() << 8), 0);
}
