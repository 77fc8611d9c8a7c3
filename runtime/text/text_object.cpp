/*
 * Implements Text objects and the message builders. A Text holds only an interned key.
 * render_message looks that key up in the text map at render time and formats the entry with the
 * given arguments, or formats the key itself when there is no true entry. The builders turn their
 * (name, value) pairs into named arguments. For MESSAGE_KEY they render the key directly instead
 * of making a Text; for MESSAGE_FORMAT they format the string itself.
 */
#include "runtime/text/text_object.h"

#include <vector>

#include "runtime/object/class.h"
#include "runtime/library/container_text.h"
#include "runtime/text/identifiers.h"
#include "runtime/core/memory.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_map.h"

HostClassRecord TextObject::host_class;

namespace {
// Placement new built the object in runtime memory, so the destructor runs by hand before the
// block goes back.
void free_text(ObjectHeader* object) {
  static_cast<TextObject*>(object)->~TextObject();
  runtime_free(object, sizeof(TextObject));
}
// The key is an identifier and holds no reference, so a Text visits nothing
// beyond its header's instance state.
constexpr OpsTable make_text_ops() {
  OpsTable t = make_ops_table(&TextObject::host_class, TYPE_OBJECT, sizeof(TextObject), true, free_text);
  t.visit_children = ScriptObject::visit_instance;
  return t;
}

// Built in runtime memory; the header gets the Text ops, which TextObject::of later checks to
// recognise it.
ScriptValue new_text(ScriptValue key) {
  auto* text = new (runtime_alloc(sizeof(TextObject))) TextObject();
  text->init(&TextObject::ops, host_class(&TextObject::host_class));
  text->key = std::move(key);
  return ScriptValue::adopt(text);
}
}  // namespace

const OpsTable TextObject::ops = make_text_ops();

TextObject* TextObject::of(const ScriptValue& value) {
  // Only the ops table identifies a Text: a non-object, or an object with other ops, gives
  // nullptr.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<TextObject*>(value.object());
}

ScriptValue make_text(const char* key) { return new_text(ScriptIdentifier(key)); }

// Interned, so a string key ends up an identifier, as make_text's does.
ScriptValue make_text_from_value(const ScriptValue& key) { return new_text(intern_value(key)); }

void set_text_key(const ScriptValue& text, const ScriptValue& key) {
  // A value that is not a Text is left unchanged.
  if (TextObject* t = TextObject::of(text)) t->key = intern_value(key);
}

// A missing or false entry is no error: the key, with its placeholders
// filled, is the message.
ScriptValue render_message(const ScriptValue& key, const FormatArguments& arguments) {
  ScriptValue entry = text_map_lookup(key);
  // The key value itself is the format here, while an entry is first written out as bytes, so any
  // value's text can serve as a format.
  if (!entry.truthy()) return format_string(key, arguments);
  std::string format;
  write_text_of(format, entry);
  return string_value_of(format_to_text(format, arguments));
}

ScriptValue render_text(const ScriptValue& text, const FormatArguments& arguments) {
  const TextObject* t = TextObject::of(text);
  // Anything that is not a Text renders with empty_string as its key.
  return render_message(t ? t->key : empty_string, arguments);
}

ScriptValue message_source(int32_t kind, const char* s) {
  if (kind == MESSAGE_KEY) return make_text(s);
  return ScriptString(s);
}

// Calling a string formats it and calling a Text renders it, so the builders
// do either directly rather than through a script call; the result is the
// same text.
ScriptValue format_message(int32_t kind, const char* s, std::initializer_list<MessageArgument> arguments) {
  // named must outlive list, which only views it through a span, until the formatting below
  // returns.
  std::vector<NamedArgument> named;
  named.reserve(arguments.size());
  for (const MessageArgument& a : arguments) named.push_back({ScriptIdentifier(a.name), a.value});
  FormatArgumentList list({}, named);
  // Rendering the key directly gives the same text that making a Text for it and rendering that
  // Text now would give.
  if (kind == MESSAGE_KEY) return render_message(ScriptIdentifier(s), list);
  return string_value_of(format_to_text(s, list));
}

// The fixed-arity builders only forward to format_message, keeping their pairs in order.
ScriptValue format_text0(int32_t kind, const char* s) { return format_message(kind, s, {}); }

ScriptValue format_text1(int32_t kind, const char* s, const char* name1, const ScriptValue& value1) {
  return format_message(kind, s, {{name1, value1}});
}

ScriptValue format_text2(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2) {
  return format_message(kind, s, {{name1, value1}, {name2, value2}});
}

ScriptValue format_text3(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2, const char* name3, const ScriptValue& value3) {
  return format_message(kind, s, {{name1, value1}, {name2, value2}, {name3, value3}});
}

ScriptValue format_text4(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2, const char* name3, const ScriptValue& value3, const char* name4,
                         const ScriptValue& value4) {
  return format_message(kind, s, {{name1, value1}, {name2, value2}, {name3, value3}, {name4, value4}});
}
