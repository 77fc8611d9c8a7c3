// Scope entries: a scope's variables live in registers while it is active and
// are reached by name through its Frame; a captured scope keeps its values
// when it is left.
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/core/grow_stack.h"
#include "runtime/vm/interpreter.h"

void Interpreter::enter_scope(const ScopeRecord* record) {
    ScopeEntry& e = scope_stack.push();
    if (e.frame.is_null()) e.frame = Frame::make_for_scope();
    auto* f = static_cast<Frame*>(e.frame.object());
    // A reused Frame may still carry the names of the scope it served before.
    if (f->flags & FRAME_VARIABLES_INDEXED) f->members.release();
    f->flags &= uint16_t(~(FRAME_OWNS_VALUES | FRAME_VARIABLES_INDEXED | FRAME_INLINE_VALUES));
    e.register_index = register_base - record->register_offset;
    e.count = record->variable_count;
    e.kind = 0;
    if (frame->code) f->code = ScriptValue::from_object(frame->code);
    else f->code.reset();
    f->scope = record;
    f->values.data = registers.data + e.register_index;
    f->values.count = f->values.capacity = e.count;
}

void Interpreter::leave_scope() {
    ScopeEntry& e = scope_stack.top();
    if (e.frame.truthy()) {
        auto* f = static_cast<Frame*>(e.frame.object());
        if (e.kind == 0) {
            f->values.init();
        } else if (e.kind == 1) {
            // Closures keep the scope: its values move out of the registers.
            f->keep_values(&registers[e.register_index], e.count);
            e.frame.reset();
        } else {
            f->flags |= FRAME_OWNS_VALUES;
            e.frame.reset();
        }
    }
    scope_stack.pop();
}

ScriptValue Interpreter::capture_scope(int32_t depth, bool force) {
    int32_t scopes = scope_stack.size();
    if (depth < scopes - frame->scope_base) {
        ScopeEntry& e = scope_stack[scopes - 1 - depth];
        if (e.kind == 0) {
            e.kind = 1;
            auto* f = static_cast<Frame*>(e.frame.object());
            if (force || (f->scope->flags & 1)) f->parent = capture_scope(depth + 1, force);
        }
        return e.frame;
    }
    return frame->fun.truthy() ? frame->outer : ScriptValue();
}
