#include "runtime/eval_at_level.h"

#include "runtime/code.h"
#include "runtime/function.h"
#include "runtime/interpreter.h"

namespace {
const CallFrame* frame_at_level(int32_t level) {
    if (level < 0) return nullptr;
    for (Interpreter* in = current_interpreter(); in; in = in->parent) {
        int32_t count = in->frames.size();
        if (level < count) return in->frames[count - 1 - level];
        level -= count;
    }
    return nullptr;
}
}  // namespace

// The unit runs in one call of its own on top of the stack, so the frame it
// evaluates in lies one further down than it did for the caller.
ScriptValue eval_at_level(const ScriptValue& code, int32_t level) {
    Code* unit = Code::of(code);
    const CallFrame* target = unit ? frame_at_level(level) : nullptr;
    if (!target || !as_script_function(target->fun)) return ScriptValue::undefined();
    ScriptValue self = target->self;
    Interpreter* in = begin_call();
    in->frame->self = self;
    invoke_value(unit->toplevel, in);
    if (in->frame->state == 1) {
        int32_t depth = in->frames.size();
        in->run_instructions_entry(in->frame->pc, level + 1);
        if (in->frames.size() < depth && in->frame->state != 2) {
            in->frame->state = 0;
            return ScriptValue::undefined();
        }
    }
    return in->result_at(0);
}
