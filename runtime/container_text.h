// The text forms of values as containers print them: strings unquoted,
// numbers and constants by their names, arrays, maps, sets and Values in
// their bracketed forms, anything else through its "to_s" member.
#pragma once
#include <string>

#include "runtime/value.h"

// Appends the text of `value`. A container already being printed further out
// (it contains itself) is written as "[...]", and so is anything nested
// deeper than MAX_TEXT_DEPTH, so printing never recurses without end.
void write_text_of(std::string& out, const ScriptValue& value);

// The texts of the containers themselves, each guarded as above.
void write_array_text(std::string& out, const ScriptValue& array, const ScriptValue& separator, bool brackets);
void write_values_text(std::string& out, const ScriptValue& values);
void write_map_text(std::string& out, const ScriptValue& map);

constexpr int MAX_TEXT_DEPTH = 200;

// A string value holding `text`.
ScriptValue string_value_of(const std::string& text);
