// The members of the range iterators, the zip iterator, `Iterator` and
// `Iterable`. Every block_first and block_next member reads its own
// arguments (any are accepted) and returns the step's results.
#include "runtime/library/array.h"
#include "runtime/bind/bind.h"
#include "runtime/iteration/iterable_forwarder.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/bind/range_bindings.h"
#include "runtime/iteration/range_iter.h"
#include "runtime/iteration/zip_iter.h"

namespace {
// Hands one step's results to the interpreter running the call.
void deliver_step(NativeCallArgs* a, const IterationResults& r) { binding::deliver_results(a->interpreter, r); }

void int_range_iter_next(NativeCallArgs* a) {
  IntRangeIter* it = int_range_iter_of(a->self);
  // A self that is not a range iterator gives a step of two nulls instead of raising.
  deliver_step(a, it ? it->block_next() : IterationResults(null_value, null_value));
}

void ch_range_iter_next(NativeCallArgs* a) {
  ChRangeIter* it = ch_range_iter_of(a->self);
  deliver_step(a, it ? it->block_next() : IterationResults(null_value, null_value));
}

void zip_first(NativeCallArgs* a) {
  ZipIter* z = zip_iter_of(a->self);
  // step(true) marks the first step; zip_next passes false for every later one.
  deliver_step(a, z ? z->step(true) : IterationResults(null_value, null_value));
}

void zip_next(NativeCallArgs* a) {
  ZipIter* z = zip_iter_of(a->self);
  deliver_step(a, z ? z->step(false) : IterationResults(null_value, null_value));
}

void zip_break(NativeCallArgs* a) {
  if (ZipIter* z = zip_iter_of(a->self)) z->block_break();
}

// The ordered arguments of the call, kept as given.
void zip_construct(NativeCallArgs* a) {
  Interpreter* in = a->interpreter;
  // Only the ordered count is read, so named arguments are ignored: zip(a, b) builds the array [a,
  // b] from r0 and r1.
  int32_t n = in->frame->ordered;
  ScriptValue values = new_array_from_range(&in->reg(0), &in->reg(0) + n);
  a->result = new_zip_iter(values);
}

// each on an iterator yields the iterator itself.
void iterator_each(NativeCallArgs* a) { a->result = a->self; }

// block_first of an iterator is its block_next, called on this same frame
// so the arguments and results pass straight through.
void iterator_first(NativeCallArgs* a) {
  Interpreter* in = a->interpreter;
  Class* klass = class_of(a->self);
  int32_t access = -1;
  // With no class, next stays empty and access stays -1, so the missing-member error below is
  // raised.
  ScriptValue next =
      klass ? *cached_lookup(klass->value(), predefined_identifier(ID_BLOCK_NEXT), &access) : ScriptValue();
  if (access < 0) {
    raise_missing_member(in, a->self, predefined_identifier(ID_BLOCK_NEXT));
    return;
  }
  // The same interpreter is passed on, so block_next sees the caller's arguments and writes its
  // results straight back.
  invoke_value(next, in);
}
}  // namespace

void bind_int_range_iter_members(Class* klass) { bind_raw<int_range_iter_next>(klass, "block_next"); }

void bind_ch_range_iter_members(Class* klass) { bind_raw<ch_range_iter_next>(klass, "block_next"); }

void bind_zip_members(Class* klass) {
  bind_raw<zip_first>(klass, "block_first");
  bind_raw<zip_next>(klass, "block_next");
  bind_raw<zip_break>(klass, "block_break");
}

void bind_zip_constructor(Class* klass) {
  // Installed in native constructor slot 0, not slot 1, which s_new reads.
  klass->set_native_constructor(0, new_native_method(&binding::Raw<zip_construct>::descriptor, nullptr));
}

void bind_iterator_members(Class* klass) {
  bind_raw<iterator_each>(klass, "each");
  bind_raw<iterator_first>(klass, "block_first");
}

void define_iterable_forwarders(Class* iterator) {
  Class* iterable = host_class(&class_record_Iterable);
  ScriptValue p = predefined_identifier(ID_P);
  ScriptValue each = predefined_identifier(ID_EACH);
  iterator->members.for_each([&](MemberEntry* e) {
    // Members named p or each are left out and get no forwarder on Iterable.
    if (ScriptValue::raw_equal(e->primary, p) || ScriptValue::raw_equal(e->primary, each)) return false;
    // A member Iterable already has under the same keys is kept, so running this again adds
    // nothing twice.
    if (iterable->find_member_own(e->primary, e->secondary)) return false;
    iterable->value().define_member(e->primary, new_iterable_forwarder(e->primary), e->secondary, 0);
    return false;
  });
}

// The class argument is ignored: binding Iterable runs Iterator's one-time binding instead.
void bind_iterable_members(Class*) { host_class(&class_record_Iterator)->run_bind_once(-1); }
