// The text forms of values as containers print them: strings unquoted,
// numbers and constants by their names, arrays, maps, sets and Values in
// their bracketed forms, anything else through its "to_s" member.
#pragma once
#include <cstddef>
#include <string>

#include "runtime/core/value.h"

// Appends the text of `value`. A container already being printed further out
// (it contains itself) is written as "[...]", and so is anything nested
// deeper than MAX_TEXT_DEPTH, so printing never recurses without end. A
// container whose own text passes MAX_TEXT_LENGTH (text_limit.h) raises
// RuntimeError and stops: shared structure prints once per path, so forty
// arrays each holding the one below twice stand for more text than any
// memory holds.
void write_text_of(std::string& out, const ScriptValue& value);

// The texts of the containers themselves, each guarded as above.
void write_array_text(std::string& out, const ScriptValue& array, const ScriptValue& separator, bool brackets);
void write_values_text(std::string& out, const ScriptValue& values);
void write_map_text(std::string& out, const ScriptValue& map);

constexpr int MAX_TEXT_DEPTH = 200;

// The text of `value` for naming it inside a message: at most about `limit`
// bytes, cut at a character boundary and ending in "..." when longer.
std::string short_text_of(const ScriptValue& value, std::size_t limit);

// How much of a value an error message shows.
constexpr std::size_t MESSAGE_VALUE_TEXT = 256;

// A string value holding `text`.
ScriptValue string_value_of(const std::string& text);
