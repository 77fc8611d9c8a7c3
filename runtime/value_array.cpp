/*
 * Implements ValueArray's growable storage of ScriptValues in container memory, where count is the
 * number of slots in use and capacity the number allocated.
 */
#include "runtime/value_array.h"

#include <cstring>

#include "runtime/memory.h"

// Values move bitwise: they hold no pointers into themselves.
void ValueArray::reserve(int32_t wanted) {
    // Never shrinks; grown_capacity picks the new size from the current count and capacity and the
    // extra slots needed.
    if (wanted <= capacity) return;
    int32_t grown = grown_capacity(count, capacity, wanted - count);
    auto* block = static_cast<ScriptValue*>(container_alloc(std::size_t(grown) * sizeof(ScriptValue)));
    if (count) std::memcpy(static_cast<void*>(block), data, std::size_t(count) * sizeof(ScriptValue));
    if (capacity) container_free(data, std::size_t(capacity) * sizeof(ScriptValue));
    data = block;
    capacity = grown;
}

void ValueArray::init_nulls(int32_t n) {
    init();
    if (n > 0) grow_by(n);
}

ScriptValue* ValueArray::grow_by(int32_t n) {
    reserve(count + n);
    ScriptValue* first = data + count;
    // New slots are zeroed bytes, which is what init_nulls relies on for its null slots.
    std::memset(static_cast<void*>(first), 0, std::size_t(n) * sizeof(ScriptValue));
    count += n;
    return first;
}

void ValueArray::push_back(const ScriptValue& value) {
    // Copy first: the value may live in the storage that growing frees.
    ScriptValue copy = value;
    grow_by(1)->take(copy);
}

void ValueArray::resize(int32_t n) {
    if (n > count) {
        grow_by(n - count);
        return;
    }
    while (count > n) data[--count].reset();
}

void ValueArray::clear() {
    // The array is emptied before the old values are reset, so anything their release does sees an
    // empty array rather than one halfway cleared.
    ScriptValue* old = data;
    int32_t old_count = count, old_capacity = capacity;
    init();
    for (int32_t i = 0; i < old_count; ++i) old[i].reset();
    if (old_capacity) container_free(old, std::size_t(old_capacity) * sizeof(ScriptValue));
}
