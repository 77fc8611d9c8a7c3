// Script members of String and Text: the string operations, and formatting
// and rendering, which fill their placeholders from the call in progress.
#include "runtime/bind/bind_members.h"
#include "runtime/vm/call_format_arguments.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/text/string_methods.h"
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
void format_call(NativeCallArgs* a) {
    a->result = format_string(a->self, CallFormatArguments(a->interpreter));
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
    bind_raw_member<format_call, is_string, STRING>(k, {"op_call"});
    on_string<s::to_i>(k, {"to_i"});
    on_string<s::to_f>(k, {"to_f"});
    on_string<s::to_s>(k, {"to_s", "clone"});
    on_string<s::length>(k, {"length"});
    on_string<s::data_size>(k, {"data_size"});
    on_string<s::intern>(k, {"intern"});
    on_string<s::is_interned>(k, {"is_interned"});
    on_string<s::is_ch>(k, {"is_ch"});
    on_string<s::ascii>(k, {"ascii"});
    on_string<s::split_plain, ANY>(k, {"split_plain"});
    on_string<s::cat, STRING>(k, {"cat", "op_cat", "op_cat_assign"});
    // Comparisons are keyed like every other operator member, so an explicit
    // keyed call finds them and other right operands fall through to Any.
    bind_member_keyed<s::op_eq, is_string, STRING, STRING>(k, {"op_eq"}, STRING);
    bind_member_keyed<s::op_lt, is_string, STRING, STRING>(k, {"op_lt"}, STRING);
}

void bind_text_members(Class* k) {
    bind_raw_member<render_call, is_text, TEXT>(k, {"to_s", "op_call"});
    bind_member<text_key, is_text, TEXT>(k, {"serial_save"});
    bind_member<load_text_key, is_text, TEXT, STRING>(k, {"serial_load"});
}

void bind_text_constructor(Class* k) { bind_member_constructor<construct_text>(k, {}, 1); }
