// The interpreter as the rest of the runtime sees it before the virtual
// machine stands: the pending-exception slot, the current interpreter and the
// pool that hooks and finalisers borrow from.
#pragma once
#include "runtime/value.h"

#include <string>

class Interpreter {
public:
    // An exception is pending while this holds anything above false.
    ScriptValue pending_exception;
    // Class and message key of the pending error, until exceptions are
    // full objects with their texts.
    std::string pending_error_class;
    std::string pending_error_key;
    bool exception_pending() const { return pending_exception.tag > TYPE_FALSE; }
    void clear_exception() {
        pending_exception.reset();
        pending_error_class.clear();
        pending_error_key.clear();
    }
};

Interpreter* current_interpreter();
void set_current_interpreter(Interpreter* interpreter);

// At most eight idle interpreters are kept for reuse.
Interpreter* take_pooled_interpreter();
void return_pooled_interpreter(Interpreter* interpreter);
void clear_interpreter_pool();
std::size_t pooled_interpreter_count();

// Makes a pooled interpreter current for a scope (finalisers, hooks) and puts
// everything back afterwards.
class PooledInterpreterScope {
public:
    PooledInterpreterScope() : previous_(current_interpreter()), borrowed_(take_pooled_interpreter()) {
        set_current_interpreter(borrowed_);
    }
    ~PooledInterpreterScope() {
        set_current_interpreter(previous_);
        return_pooled_interpreter(borrowed_);
    }
    PooledInterpreterScope(const PooledInterpreterScope&) = delete;
    PooledInterpreterScope& operator=(const PooledInterpreterScope&) = delete;

private:
    Interpreter* previous_;
    Interpreter* borrowed_;
};

// The missing-member error for `key` on `target`. Until exceptions carry their
// texts, the pending value is an immediate naming the target's type.
void raise_missing_member(Interpreter* interpreter, const ScriptValue& target, const char* key);
