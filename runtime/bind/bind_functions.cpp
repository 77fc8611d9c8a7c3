// Script members of Fiber, Code, Arguments and ArgumentsIter.
#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/bind/bind_members.h"
#include "runtime/core/builtin_records.h"
#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/vm/function.h"
#include "runtime/text/identifiers.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/library/map.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/iteration/snapshot_iter.h"

using namespace binding;

namespace {
// --- Fiber ------------------------------------------------------------------

bool is_fiber(const ScriptValue& v) { return v.type() == TYPE_FIBER; }
// Unchecked cast, valid only after is_fiber has accepted the value.
Fiber* fiber(const ScriptValue& v) { return static_cast<Fiber*>(v.object()); }
constexpr HostClassRecord* FIBER = &class_record_Fiber;

// As a loop step the fiber itself comes first while it is suspended, then
// the values it yielded.
void fiber_step(NativeCallArgs* a) { call_fiber_object(fiber(a->self), a->interpreter, true); }
// to_fiber hands back the fiber value unchanged.
void fiber_itself(NativeCallArgs* a) { a->result = a->self; }
void fiber_halt(const ScriptValue& self) { Fiber::halt(fiber(self)); }
// Returns the fiber itself when Fiber::reset reports success, otherwise null.
ScriptValue fiber_reset(const ScriptValue& self) { return Fiber::reset(fiber(self)) ? self : ScriptValue(); }
bool fiber_is_alive(const ScriptValue& self) { return fiber(self)->alive != 0; }

// --- Code -------------------------------------------------------------------

bool is_code(const ScriptValue& v) { return Code::of(v) != nullptr; }
// filelocal returns the code value itself, and inspect always returns the empty string.
ScriptValue code_filelocal(const ScriptValue& self) { return self; }
ScriptValue code_inspect(const ScriptValue&) { return empty_string; }

// --- Arguments --------------------------------------------------------------

bool is_arguments(const ScriptValue& v) { return Arguments::of(v) != nullptr; }
Arguments& arguments(const ScriptValue& v) { return *Arguments::of(v); }
constexpr HostClassRecord* ARGUMENTS = &class_record_Arguments;

int32_t arguments_size(const ScriptValue& self) { return arguments(self).ordered_count(); }

ScriptValue arguments_ordered(const ScriptValue& self) {
  const ValueArray& ordered = arguments(self).ordered;
  // With no ordered arguments the result is null rather than an empty iterator, so script callers
  // must test it.
  if (ordered.count == 0) return null_value;
  // The ordered values are copied into a new array before the iterator is made over it.
  return new_array_iter(new_array_from_range(&ordered[0], &ordered[0] + ordered.count), false);
}

ScriptValue arguments_named(const ScriptValue& self) {
  const ValueArray& named = arguments(self).named;
  // Named arguments are stored flat as name, value, name, value, so count is twice the number of
  // names: [a, 1, b, 2] has count 4 and gives two map entries.
  if (named.count == 0) return null_value;
  ScriptValue pairs = new_map();
  for (int32_t i = 0; i < named.count; i += 2) map_of(pairs)->insert(named[i], named[i + 1]);
  return new_map_iter(pairs, MapIter::PAIRS);
}

// The ordered values under their indices, then the named ones under their
// names: two loop values per step.
ScriptValue arguments_each(const ScriptValue& self) {
  const Arguments& a = arguments(self);
  ScriptValue items = new_array(0);
  Array* list = array_of(items);
  for (int32_t i = 0; i < a.ordered.count; ++i) {
    list->push_back(ScriptValue::from_int(i));
    list->push_back(a.ordered[i]);
  }
  // The flat named pairs are pushed as they are, so they already form the two-per-step layout:
  // ordered (x, y) with k: z gives [0, x, 1, y, k, z].
  for (int32_t i = 0; i < a.named.count; ++i) list->push_back(a.named[i]);
  return new_snapshot_iter(&class_record_ArgumentsIter, items, 2);
}

ScriptValue arguments_at_index(const ScriptValue& self, const ScriptValue& index) { return arguments(self).at(index); }
// Names are identifiers, so a name given as any string is looked up as one.
ScriptValue arguments_at_name(const ScriptValue& self, const ScriptValue& name) {
  return arguments(self).at(identifier_from_string(name));
}

// "(0:a, 1:b, name:c)": every entry reads key, colon, value.
ScriptValue arguments_to_s(const ScriptValue& self) {
  const Arguments& a = arguments(self);
  std::string text = "(";
  bool first = true;
  // The first flag puts ", " before every entry but the first.
  auto entry = [&](const ScriptValue& key, const ScriptValue& value) {
    if (!first) text += ", ";
    first = false;
    write_text_of(text, key);
    text += ":";
    write_text_of(text, value);
  };
  for (int32_t i = 0; i < a.ordered.count; ++i) entry(ScriptValue::from_int(i), a.ordered[i]);
  // Steps by two over the flat named list, reading each name and its value.
  for (int32_t i = 0; i < a.named.count; i += 2) entry(a.named[i], a.named[i + 1]);
  text += ")";
  return string_value_of(text);
}

// Arguments (ordered = null, named = null): an Array's elements become the
// ordered part and a Map's entries the named part; anything else adds none.
ScriptValue construct_arguments(const ScriptValue&, const ScriptValue& ordered, const ScriptValue& named) {
  ScriptValue made = new_arguments();
  Arguments& a = arguments(made);
  // A value that is not an array adds no ordered arguments, and a value that is not a map adds no
  // named ones.
  if (const Array* list = array_of(ordered))
    for (int32_t i = 0; i < list->length(); ++i) a.add(list->elements[i]);
  if (map_of(named)) {
    ScriptValue walk = new_map_iter(named, MapIter::PAIRS);
    ScriptValue key, value;
    while (map_iter_of(walk)->step(key, value)) a.add_named(identifier_from_string(key), value);
  }
  return made;
}

// Accepts any snapshot iterator; the record the member is bound under decides which class it
// serves.
bool is_arguments_iter(const ScriptValue& v) { return snapshot_iter_of(v) != nullptr; }
}  // namespace

void bind_fiber_members(Class* k) {
  // One raw function serves both block_first and block_next, so the first step and later ones
  // resume the fiber the same way.
  bind_raw_member<fiber_step, is_fiber, FIBER>(k, {"block_first", "block_next"});
  bind_raw_member<fiber_itself, is_fiber, FIBER>(k, {"to_fiber"});
  // halt is also bound as block_break, so leaving a loop over a fiber early halts it.
  bind_member<fiber_halt, is_fiber, FIBER>(k, {"halt", "block_break"});
  bind_member<fiber_reset, is_fiber, FIBER>(k, {"reset"});
  bind_member<fiber_is_alive, is_fiber, FIBER>(k, {"is_alive"});
}

void bind_code_members(Class* k) {
  bind_member<code_filelocal, is_code, &class_record_Code>(k, {"filelocal"});
  bind_member<code_inspect, is_code, &class_record_Code>(k, {"inspect"});
}

void bind_arguments_members(Class* k) {
  bind_member<arguments_size, is_arguments, ARGUMENTS>(k, {"size", "length"});
  bind_member<arguments_ordered, is_arguments, ARGUMENTS>(k, {"ordered_arguments"});
  bind_member<arguments_named, is_arguments, ARGUMENTS>(k, {"named_arguments"});
  bind_member<arguments_each, is_arguments, ARGUMENTS>(k, {"each", "pairs"});
  // op_at is bound twice, keyed by INT and by STRING, and the double dispatch set up below picks
  // one by the argument's type.
  bind_member_keyed<arguments_at_index, is_arguments, ARGUMENTS, INT>(k, {"op_at"}, INT);
  bind_member_keyed<arguments_at_name, is_arguments, ARGUMENTS, STRING>(k, {"op_at"}, STRING);
  define_double_dispatch(k, ScriptIdentifier("op_at"), 0);
  bind_member<arguments_to_s, is_arguments, ARGUMENTS>(k, {"to_s"});
}

void bind_arguments_constructor(Class* k) {
  // Both parameters default to null, which adds nothing, so Arguments() makes an empty set.
  bind_member_constructor<construct_arguments, ANY, ANY>(k, {{"ordered", null_value}, {"named", null_value}});
}

void bind_arguments_iter_members(Class* k) {
  bind_raw_member<snapshot_block_next, is_arguments_iter, &class_record_ArgumentsIter>(k, {"block_next"});
}
