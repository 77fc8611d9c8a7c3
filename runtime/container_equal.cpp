/*
 * Decides structural equality of strings, arrays and Values lists, and hands any other pair to its
 * "op_eq" member through the container hooks. Arrays and Values lists recurse through
 * elements_equal with a depth count. Once that count reaches MAX_EQUAL_DEPTH, too_deep raises a
 * RuntimeError, so the caller gets false with an error pending.
 */
#include "runtime/container_equal.h"

#include "runtime/array.h"
#include "runtime/container_hooks.h"
#include "runtime/error.h"
#include "runtime/string_value.h"
#include "runtime/values.h"

const char* const EQUAL_DEPTH_ERROR_KEY = "XRE1022";

namespace {
bool too_deep(int depth) {
    if (depth < MAX_EQUAL_DEPTH) return false;
    raise_error("RuntimeError", EQUAL_DEPTH_ERROR_KEY);
    return true;
}
}  // namespace

// Strings, arrays and Values answer "op_eq" natively with the same result
// their members give, without a message send.
bool elements_equal(const ScriptValue& a, const ScriptValue& b, int depth) {
    if (ScriptValue::raw_equal(a, b)) return true;
    if (a.is_string()) return b.is_string() && string_view_of(a) == string_view_of(b);
    if (a.type() == TYPE_ARRAY) return b.type() == TYPE_ARRAY && arrays_equal(a, b, depth + 1);
    if (a.type() == TYPE_VALUES) return b.type() == TYPE_VALUES && values_lists_equal(a, b, depth + 1);
    // A pending error counts as unequal, whatever the send returned.
    ScriptValue result = container_hooks().send_op_eq(a, b);
    return !script_error_pending() && result.truthy();
}

// Elements are held while compared: an element's "op_eq" may change either
// array, so lengths are read afresh at every step.
bool arrays_equal(const ScriptValue& a, const ScriptValue& b, int depth) {
    const Array* x = array_of(a);
    const Array* y = array_of(b);
    // Lengths are compared before identity, so [1, 2] against [1, 2, 3] is false without touching
    // an element.
    if (x->length() != y->length()) return false;
    if (x == y) return true;
    if (too_deep(depth)) return false;
    for (int32_t i = 0; i < x->length() && i < y->length(); ++i) {
        ScriptValue left = x->elements[i];
        ScriptValue right = y->elements[i];
        if (!elements_equal(left, right, depth)) return false;
    }
    // An element's "op_eq" may have grown or shrunk either array during the loop, so equal lengths
    // are required again at the end.
    return x->length() == y->length();
}

bool values_lists_equal(const ScriptValue& a, const ScriptValue& b, int depth) {
    // The depth is checked once per list: the walk along tails is a loop, and only heads recurse.
    if (too_deep(depth)) return false;
    ScriptValue left = a, right = b;
    while (true) {
        auto* x = static_cast<Values*>(left.object());
        auto* y = static_cast<Values*>(right.object());
        ScriptValue head_x = x->head, head_y = y->head;
        if (!elements_equal(head_x, head_y, depth)) return false;
        if (x->tail.is_undefined()) return y->tail.is_undefined();
        if (!y->tail.truthy() || y->tail.type() != TYPE_VALUES) return false;
        if (x->tail.type() != TYPE_VALUES) return false;
        ScriptValue next_x = x->tail, next_y = y->tail;
        left = next_x;
        right = next_y;
    }
}
