// Script values for formatter tests, written compactly in case tables.
#pragma once
#include <string>
#include <vector>

#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_format.h"
#include "runtime_fixture.h"

// Fields are set in declaration order, which is kind, i, f, s. So F must pass a 0 for i before its
// float, and S must pass zeros for i and f before the string. value() reads only the field that
// kind selects.
struct Arg {
  enum Kind { NUL, UNDEF, BOOL, INT, FLOAT, STR } kind;
  int32_t i = 0;
  float f = 0;
  const char* s = "";

  // BOOL counts any nonzero i as true. STR builds a ScriptString from the C string. The return
  // after the switch is reached only for a kind outside the enum.
  ScriptValue value() const {
    switch (kind) {
      case NUL:
        return null_value;
      case UNDEF:
        return undefined_value;
      case BOOL:
        return ScriptValue::from_bool(i != 0);
      case INT:
        return ScriptValue::from_int(i);
      case FLOAT:
        return ScriptValue::from_float(f);
      case STR:
        return ScriptString(s);
    }
    return undefined_value;
  }
};
inline Arg N() { return {Arg::NUL}; }
inline Arg U() { return {Arg::UNDEF}; }
// The bool is stored as i, 0 or 1.
inline Arg B(bool b) { return {Arg::BOOL, b}; }
inline Arg I(int32_t i) { return {Arg::INT, i}; }
inline Arg F(float f) { return {Arg::FLOAT, 0, f}; }
inline Arg S(const char* s) { return {Arg::STR, 0, 0, s}; }

struct NamedArg {
  const char* name;
  Arg value;
};

// Owns the values a FormatArgumentList points at.
class ArgumentSet {
 public:
  // Each Arg is converted once here, and named arguments get their names as identifiers. The set
  // must stay in scope while a list() is in use, as it does in format_with through format_string.
  ArgumentSet(const std::vector<Arg>& positional, const std::vector<NamedArg>& named) {
    for (const Arg& a : positional) positional_.push_back(a.value());
    for (const NamedArg& n : named) named_.push_back({ScriptIdentifier(n.name), n.value.value()});
  }
  FormatArgumentList list() const { return FormatArgumentList(positional_, named_); }

 private:
  std::vector<ScriptValue> positional_;
  std::vector<NamedArgument> named_;
};

inline std::string text_of(const ScriptValue& value) { return std::string(string_view_of(value)); }

// The size is passed along with the data, so the format may contain NUL bytes. With no named
// arguments the named list is empty.
inline std::string format_with(const std::string& format, const std::vector<Arg>& positional,
                               const std::vector<NamedArg>& named = {}) {
  ArgumentSet set(positional, named);
  return text_of(format_string(ScriptString(format.data(), static_cast<uint32_t>(format.size())), set.list()));
}
