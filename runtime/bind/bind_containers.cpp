// Script members of Array, ArrayIter, Values, Map, Set and MapIter, bound to
// the native member functions of the containers.
#include "runtime/library/array.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/library/array_methods.h"
#include "runtime/bind/bind_members.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/library/map.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/library/map_methods.h"
#include "runtime/library/values.h"

using namespace binding;

namespace {
// A value counts as an array when it has an array part, which array_part_of finds.
bool is_array(const ScriptValue& v) { return array_part_of(v) != nullptr; }
bool is_array_iter(const ScriptValue& v) { return array_iter_of(v) != nullptr; }
// Values is tested by its type tag alone, not by an object record.
bool is_values(const ScriptValue& v) { return v.type() == TYPE_VALUES; }
bool is_map(const ScriptValue& v) { return map_of(v) != nullptr; }
bool is_map_iter(const ScriptValue& v) { return map_iter_of(v) != nullptr; }

constexpr HostClassRecord* ARRAY = &class_record_Array;
constexpr HostClassRecord* VALUES = &Values::host_class;
constexpr HostClassRecord* MAP = &class_record_Map;

// Fixes the self test to is_array and the self record to ARRAY; Params are the records of the
// member's parameters, and defaults fill trailing ones.
template <auto F, HostClassRecord*... Params>
void on_array(Class* k, std::initializer_list<const char*> names, std::initializer_list<Default> defaults = {}) {
  bind_member<F, is_array, ARRAY, Params...>(k, names, defaults);
}
// Same as on_array for maps, with no default parameters.
template <auto F, HostClassRecord*... Params>
void on_map(Class* k, std::initializer_list<const char*> names) {
  bind_member<F, is_map, MAP, Params...>(k, names);
}

// join names one function; the separator's default comes from the binding.
ScriptValue array_join(const ScriptValue& self, const ScriptValue& separator) {
  return array_members::join(self, separator);
}

// Calling the class: Array (size = 0), Map (), Set ().
ScriptValue construct_array(const ScriptValue&, const ScriptValue& size) { return array_members::s_new(size); }
ScriptValue construct_map(const ScriptValue&) { return map_members::s_new(); }
ScriptValue construct_set(const ScriptValue&) { return set_members::s_new(); }
}  // namespace

void bind_array_members(Class* k) {
  namespace a = array_members;
  // Each name in the list binds the same function, so "size" and "length" are aliases.
  bind_getter_member<a::size, is_array, ARRAY>(k, {"size", "length"});
  bind_getter_member<a::empty, is_array, ARRAY>(k, {"empty", "is_empty"});
  on_array<a::resize, INT>(k, {"resize"});
  on_array<a::upsize, INT>(k, {"upsize"});
  on_array<a::downsize, INT>(k, {"downsize"});
  // The default makes the second INT optional: a call with one argument passes n = 1.
  on_array<a::slice, INT, INT>(k, {"slice"}, {{"n", ScriptValue::from_int(1)}});
  on_array<a::splice, INT, INT>(k, {"splice"}, {{"n", ScriptValue::from_int(1)}});
  // Binds two functions, the frameless a::pop_back_direct and the general a::pop_back.
  bind_direct_member<a::pop_back_direct, a::pop_back, is_array, ARRAY>(k, {"pop_back"});
  bind_direct_member<a::pop_front_direct, a::pop_front, is_array, ARRAY>(k, {"pop_front"});
  bind_direct_member<a::push_back_direct, a::push_back, is_array, ARRAY, ANY>(k, {"push_back"});
  on_array<a::push_front, ANY>(k, {"push_front"});
  on_array<a::erase, INT, INT>(k, {"erase"}, {{"n", ScriptValue::from_int(1)}});
  on_array<a::insert, INT, ANY>(k, {"insert"});
  on_array<a::each>(k, {"each"});
  on_array<a::reverse>(k, {"reverse"});
  on_array<a::clone>(k, {"clone"});
  bind_getter_member<a::front, is_array, ARRAY, a::front_get>(k, {"front"});
  bind_getter_member<a::back, is_array, ARRAY, a::back_get>(k, {"back"});
  on_array<a::clear>(k, {"clear"});
  on_array<a::assign, ANY>(k, {"assign"});
  on_array<a::append, ANY>(k, {"append"});
  on_array<a::op_to_array>(k, {"op_to_array"});
  // The keyed forms register the function under the record given last, so one operator name can
  // hold one function per argument type; Arguments binds op_at for both INT and STRING this way.
  bind_member_keyed<a::op_cat, is_array, ARRAY, ARRAY>(k, {"op_cat"}, ARRAY);
  bind_member_keyed<a::op_cat_assign, is_array, ARRAY, ARRAY>(k, {"op_cat_assign"}, ARRAY);
  bind_member_keyed<a::op_eq, is_array, ARRAY, ARRAY>(k, {"op_eq"}, ARRAY);
  // Binding op_call as well means calling an array with an Int reads the element at that index.
  bind_member_keyed<a::op_at, is_array, ARRAY, INT>(k, {"op_at", "op_call"}, INT);
  bind_member_keyed<a::op_set_at, is_array, ARRAY, INT, ANY>(k, {"op_set_at"}, INT);
  // sep defaults to the empty string, so join() with no argument joins without a separator.
  on_array<array_join, STRING>(k, {"join"}, {{"sep", empty_string}});
  on_array<a::to_s>(k, {"to_s"});
  // block_first is bound as a frameless step rather than a full call.
  bind_frameless_step<a::block_first, is_array, ARRAY>(k, {"block_first"});
}

void bind_array_constructor(Class* k) {
  bind_member_constructor<construct_array, INT>(k, {{"size", ScriptValue::from_int(0)}});
}

void bind_array_iter_members(Class* k) {
  // block_next gets both a frameless step and a direct form.
  bind_frameless_step<array_iter_members::block_next, is_array_iter, &class_record_ArrayIter,
                      array_iter_members::block_next_direct>(k, {"block_next"});
}

void bind_values_members(Class* k) {
  namespace v = values_members;
  bind_member<v::size, is_values, VALUES>(k, {"size"});
  bind_member<v::op_at, is_values, VALUES, INT>(k, {"op_at"});
  bind_member<v::op_eq, is_values, VALUES, VALUES>(k, {"op_eq"});
  bind_member<v::to_s, is_values, VALUES>(k, {"to_s"});
  // Values steps through bind_step, the form with a frame, unlike the frameless steps of Array and
  // Map.
  bind_step<v::block_next, is_values, VALUES>(k, {"block_next"});
}

void bind_map_members(Class* k) {
  namespace m = map_members;
  on_map<m::size>(k, {"size", "length"});
  on_map<m::empty>(k, {"empty", "is_empty"});
  on_map<m::insert, ANY, ANY>(k, {"insert"});
  // The same m::insert serves insert(key, value) and the op_set_at operator, so an assignment
  // through an index goes through insert.
  bind_member_keyed<m::insert, is_map, MAP, ANY, ANY>(k, {"op_set_at"}, ANY);
  bind_member_keyed<m::op_at, is_map, MAP, ANY>(k, {"op_at", "op_call"}, ANY);
  on_map<m::erase, ANY>(k, {"erase"});
  on_map<m::clear>(k, {"clear"});
  // "each" and "pairs" are aliases of one function.
  on_map<m::each>(k, {"each", "pairs"});
  on_map<m::keys>(k, {"keys"});
  on_map<m::values>(k, {"values"});
  bind_frameless_step<m::block_first, is_map, MAP>(k, {"block_first"});
  on_map<m::clone>(k, {"clone"});
  on_map<m::assign, ANY>(k, {"assign"});
  on_map<m::append, ANY>(k, {"append"});
  on_map<m::default_value>(k, {"default_value"});
  on_map<m::set_default_value, ANY>(k, {"set_default_value"});
  on_map<m::op_to_map>(k, {"op_to_map"});
  bind_member_keyed<m::op_cat, is_map, MAP, MAP>(k, {"op_cat"}, MAP);
  bind_member_keyed<m::op_cat_assign, is_map, MAP, MAP>(k, {"op_cat_assign"}, MAP);
  on_map<m::to_s>(k, {"to_s"});
}

// The Map constructor takes no arguments, and neither does Set's.
void bind_map_constructor(Class* k) { bind_member_constructor<construct_map>(k); }

void bind_set_members(Class* k) {
  // Sets pass the is_map test; only their Set record tells them apart here.
  bind_member<set_members::each, is_map, &class_record_Set>(k, {"each"});
  bind_member<set_members::to_s, is_map, &class_record_Set>(k, {"to_s"});
}

void bind_set_constructor(Class* k) { bind_member_constructor<construct_set>(k); }

void bind_map_iter_members(Class* k) {
  bind_frameless_step<map_iter_members::block_next, is_map_iter, &class_record_MapIter>(k, {"block_next"});
}
