// Element: one node of an xpat pattern. Scripts build patterns out of these
// with the pattern operators; the matcher compiles an element into a state
// graph the first time it runs it and keeps the graph on the element.
#pragma once
#include <cstdint>

#include "runtime/core/builtin_records.h"
#include "runtime/core/script_object.h"

struct Element : ScriptObject {
  enum Type : uint8_t {
    TYPE_INVALID = 0,
    TYPE_ANY,
    TYPE_BOS,
    TYPE_EOS,
    TYPE_BOL,
    TYPE_EOL,
    TYPE_BACKREF,
    TYPE_EQL,
    TYPE_PRED,
    TYPE_CALL,
    TYPE_INT_RANGE,
    TYPE_FLOAT_RANGE,
    TYPE_CH_RANGE,
    TYPE_CH_SET,
    TYPE_GREED,
    TYPE_LOOKAHEAD,
    TYPE_LOOKBEHIND,
    TYPE_LEAF,
    TYPE_NODE,
    TYPE_ERROR,
    TYPE_CONCAT,
    TYPE_OR,
    TYPE_MORE0,
    TYPE_MORE1,
    TYPE_01,
    TYPE_EMPTY,
    TYPE_CAP,
    TYPE_DECL,
    TYPE_COUNT
  };

  uint8_t type = TYPE_INVALID;
  bool inverted = false;
  ScriptValue param1;
  ScriptValue param2;
  int32_t param3 = 0;
  ScriptValue graph;  // a PatternGraph once the element has run

  static const OpsTable ops;
};

// The element in a value, or null for any other value.
Element* as_element(const ScriptValue& value);

ScriptValue new_element(int32_t type, const ScriptValue& param1 = ScriptValue(),
                        const ScriptValue& param2 = ScriptValue(), int32_t param3 = 0, bool inverted = false);

// The script names of the kinds ("TYPE_ANY"...), indexed by kind.
const char* element_type_name(int32_t type);

// True for the values that count as functions in patterns: native
// descriptors, NativeMethod, NativeFun, Method, Fun, Lambda and Fiber.
bool is_pattern_callable(const ScriptValue& value);

// `Xpat.elem`: an element stays as it is, ranges, functions and strings are
// converted; anything else raises "XRE1026" and gives null.
ScriptValue to_element(const ScriptValue& value);

// The element a match or parse runs for `pattern`: `to_element`, except that
// a short text comes from a small cache of the texts used last, so a loop
// splitting on "," converts the text, and compiles its graph, once. Those
// elements never reach scripts, so nothing can change them.
ScriptValue pattern_element(const ScriptValue& pattern);

// Empties that cache; the runtime does it before it frees its objects.
void clear_text_patterns();
