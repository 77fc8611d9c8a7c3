// Script members of String and Text: the string operations, and formatting
// and rendering, which fill their placeholders from the call in progress.
#include "runtime/bind/bind_members.h"
#include "runtime/vm/call_format_arguments.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/text/string_methods.h"
#include "runtime/text/text_limit.h"
#include "runtime/text/text_object.h"

using namespace binding;

namespace {
bool is_string(const ScriptValue& v) { return v.is_string(); }
bool is_text(const ScriptValue& v) { return TextObject::of(v) != nullptr; }
constexpr HostClassRecord* TEXT = &TextObject::host_class;

template <auto F, HostClassRecord*... Params>
void on_string(Class* k, std::initializer_list<const char*> names) {
  bind_member<F, is_string, STRING, Params...>(k, names);
}

// Calling a string formats it with the call's own arguments.
void format_call(NativeCallArgs* a) { a->result = format_string(a->self, CallFormatArguments(a->interpreter)); }
// Its frameless way: the ordered arguments straight from the registers, for
// a format whose values need no script code to convert.
int format_direct(const ScriptValue& self, const ScriptValue* args, int count, ScriptValue* results) {
  if (!is_string(self)) return -1;
  FormatArgumentList arguments({args, static_cast<std::size_t>(count)});
  return format_plain_string(self, arguments, &results[0]) ? 1 : -1;
}

// The frameless way of joining two strings: any pair whose text stays within
// the limit (past it the general way raises).
int cat_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results) {
  if (!is_string(self) || !is_string(args[0])) return -1;
  // Both strings stay in their registers throughout: no copies to keep them.
  uint32_t left = string_data_size(self);
  uint32_t right = string_data_size(args[0]);
  if (std::size_t{left} + right > MAX_TEXT_LENGTH) return -1;
  results[0] = ScriptString::concat(string_chars(self), left, string_chars(args[0]), right);
  return 1;
}

// Members that take no arguments, or any value, and can neither raise nor
// run script code, with their frameless ways.
template <auto F>
void on_string_getter(Class* k, std::initializer_list<const char*> names) {
  bind_getter_member<F, is_string, STRING>(k, names);
}
template <auto F>
void on_string_direct_any(Class* k, std::initializer_list<const char*> names) {
  bind_direct_member<direct_member<F, is_string, any_self>, F, is_string, STRING, ANY>(k, names);
}
template <auto F>
void on_string_comparison(Class* k, const char* name) {
  bind_direct_member_keyed<direct_member<F, is_string, is_string>, F, is_string, STRING, STRING>(k, {name}, STRING);
}

// A Text renders against the text map of the moment, with the arguments of
// this call.
void render_call(NativeCallArgs* a) { a->result = render_text(a->self, CallFormatArguments(a->interpreter)); }

ScriptValue text_key(const ScriptValue& self) { return TextObject::of(self)->key; }
void load_text_key(const ScriptValue& self, const ScriptValue& key) { set_text_key(self, key); }

// The serial constructor: an empty key, to be filled by serial_load.
ScriptValue construct_text(const ScriptValue&) { return make_text(""); }
}  // namespace

void bind_string_members(Class* k) {
  namespace s = string_members;
  bind_raw_member<format_call, is_string, STRING, format_direct>(k, {"op_call"});
  on_string_getter<s::to_i>(k, {"to_i"});
  on_string_getter<s::to_f>(k, {"to_f"});
  on_string_getter<s::to_s>(k, {"to_s", "clone"});
  on_string_getter<s::length>(k, {"length"});
  on_string_getter<s::data_size>(k, {"data_size"});
  on_string<s::intern>(k, {"intern"});
  on_string_getter<s::is_interned>(k, {"is_interned"});
  on_string_getter<s::is_ch>(k, {"is_ch"});
  on_string_getter<s::ascii>(k, {"ascii"});
  on_string_direct_any<s::split_plain>(k, {"split_plain"});
  bind_direct_member<cat_direct, s::cat, is_string, STRING, STRING>(k, {"cat", "op_cat", "op_cat_assign"});
  // Comparisons are keyed like every other operator member, so an explicit
  // keyed call finds them and other right operands fall through to Any.
  on_string_comparison<s::op_eq>(k, "op_eq");
  on_string_comparison<s::op_lt>(k, "op_lt");
}

void bind_text_members(Class* k) {
  bind_raw_member<render_call, is_text, TEXT>(k, {"to_s", "op_call"});
  bind_member<text_key, is_text, TEXT>(k, {"serial_save"});
  bind_member<load_text_key, is_text, TEXT, STRING>(k, {"serial_load"});
}

void bind_text_constructor(Class* k) { bind_member_constructor<construct_text>(k, {}, 1); }
