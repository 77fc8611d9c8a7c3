#include "runtime/iteration/array_iter.h"

#include <new>

#include "runtime/object/class.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_ArrayIter;

namespace {
void free_array_iter(ObjectHeader* object) {
    static_cast<ArrayIter*>(object)->~ArrayIter();
    runtime_free(object, sizeof(ArrayIter));
}
void release_array_iter(ObjectHeader* object) {
    auto* it = static_cast<ArrayIter*>(object);
    it->elements = nullptr;
    it->array.reset();
}
void visit_array_iter(ObjectHeader* object, int delta) {
    auto* it = static_cast<ArrayIter*>(object);
    it->visit_references(delta);
    gc_visit_value(delta, it->array);
}
constexpr OpsTable make_array_iter_ops() {
    OpsTable t = make_ops_table(&class_record_ArrayIter, 0, sizeof(ArrayIter), true, free_array_iter);
    t.release_members = release_array_iter;
    t.visit_children = visit_array_iter;
    return t;
}
}  // namespace

const OpsTable ArrayIter::ops = make_array_iter_ops();

ArrayIter* array_iter_of(const ScriptValue& value) {
    if (value.type() != TYPE_OBJECT || value.object()->ops != &ArrayIter::ops) return nullptr;
    return static_cast<ArrayIter*>(value.object());
}

ScriptValue new_array_iter(const ScriptValue& array, bool reverse) {
    auto* it = new (runtime_alloc(sizeof(ArrayIter))) ArrayIter();
    it->init(&ArrayIter::ops, host_class(&class_record_ArrayIter));
    it->array = array;
    it->elements = &array_part_of(array)->elements;
    it->reverse = reverse;
    return ScriptValue::adopt(it);
}

// The step that finds the end does not advance, so the walk ends as soon as
// the position passes the current length, whatever happened to the array.
bool ArrayIter::step(ScriptValue& out) {
    if (!elements || position >= uint32_t(elements->count)) {
        out.reset();
        return false;
    }
    uint32_t p = ++position;
    out = reverse ? (*elements)[elements->count - int32_t(p)] : (*elements)[int32_t(p) - 1];
    return true;
}

IterationResults ArrayIter::block_next() {
    IterationResults r;
    r.count = block_next_into(r.values);
    return r;
}

int ArrayIter::block_next_into(ScriptValue* out) {
    if (step(out[1])) out[0] = ScriptValue::from_object(this);
    else out[0].reset();
    return 2;
}
