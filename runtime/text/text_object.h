// Text: a message object that holds only its message key ("XRE1020", ...).
// It is rendered late, against whatever the runtime's text map holds then,
// so a message made before the texts change still reads in the new texts.
// The message builders through which the runtime and the compiler make every
// error message stand on it.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "runtime/core/host_class.h"
#include "runtime/core/script_object.h"
#include "runtime/text/text_format.h"

struct TextObject : ScriptObject {
  ScriptValue key;  // always an identifier, so never counted

  static const OpsTable ops;
  static HostClassRecord host_class;

  static TextObject* of(const ScriptValue& value);
};

// A new Text for `key`, which becomes an identifier. make_text("") is what the
// serial constructor makes.
ScriptValue make_text(const char* key);
ScriptValue make_text_from_value(const ScriptValue& key);
// Replaces the key of a Text (serial loading); the key is interned.
void set_text_key(const ScriptValue& text, const ScriptValue& key);

// The message under `key` filled from `arguments`: the text map's entry when
// it has a true one, else the key itself used as the format.
ScriptValue render_message(const ScriptValue& key, const FormatArguments& arguments);
// render_message for a Text value.
ScriptValue render_text(const ScriptValue& text, const FormatArguments& arguments);

// What a message builder formats: kind 1 a Text for the key `s`, kind 0 the
// string `s` itself, used as a format.
enum MessageKind : int32_t { MESSAGE_FORMAT = 0, MESSAGE_KEY = 1 };
ScriptValue message_source(int32_t kind, const char* s);

// Formats what message_source gives with the (name, value) pairs as named
// arguments, in order. With a literal format (kind 0) pass the names "0", "1",
// ... to fill its plain "%s"/"%d" placeholders.
struct MessageArgument {
  const char* name;
  const ScriptValue& value;
};
ScriptValue format_message(int32_t kind, const char* s, std::initializer_list<MessageArgument> arguments);

ScriptValue format_text0(int32_t kind, const char* s);
ScriptValue format_text1(int32_t kind, const char* s, const char* name1, const ScriptValue& value1);
ScriptValue format_text2(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2);
ScriptValue format_text3(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2, const char* name3, const ScriptValue& value3);
ScriptValue format_text4(int32_t kind, const char* s, const char* name1, const ScriptValue& value1, const char* name2,
                         const ScriptValue& value2, const char* name3, const ScriptValue& value3, const char* name4,
                         const ScriptValue& value4);
