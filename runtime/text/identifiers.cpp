/*
 * Builds identifier values, so equal names are equal values. Texts up to SMALL_STRING_MAX bytes
 * become small strings; longer ones are interned in the runtime's table. InternTable::init interns
 * the predefined names first, then calls remember_predefined_identifiers, so identifier n is entry
 * n.
 */
#include "runtime/text/identifiers.h"

#include "runtime/text/intern_table.h"
#include "runtime/core/runtime.h"
#include "runtime/text/text_bytes.h"

namespace {
// The leading null fills slot 0 (ID_NONE), so name n sits at index n.
constexpr const char* predefined_names[] = {nullptr,
#define PITVANE_ID_TEXT(name, text) text,
                                            PITVANE_PREDEFINED_IDENTIFIERS(PITVANE_ID_TEXT)
#undef PITVANE_ID_TEXT
};
static_assert(sizeof predefined_names / sizeof predefined_names[0] == ID_END);
}  // namespace

const char* predefined_identifier_name(uint32_t n) { return n >= 1 && n < ID_END ? predefined_names[n] : nullptr; }

ScriptValue g_predefined_identifiers[ID_END];

void remember_predefined_identifiers(const InternTable& table) {
  // Relies on entries 1..99 holding the predefined texts in enum order.
  for (uint32_t n = 1; n < ID_END; ++n) {
    const InternTable::Entry& e = table.entry(n);
    // For example, "if" (2 bytes) becomes small, while "initialize" points at the characters in
    // entry n.
    g_predefined_identifiers[n] =
        e.length <= SMALL_STRING_MAX ? ScriptString::small(e.chars, e.length) : interned_value(e.chars, e.length);
  }
}

ScriptValue make_identifier_hashed(const char* chars, uint32_t length, uint32_t hash, bool literal) {
  // Short names never reach the intern table, so identifier_number gives them 0.
  if (length <= SMALL_STRING_MAX) return ScriptString::small(chars, length);
  return interned_value(runtime().interns.intern_chars(chars, length, hash, literal), length);
}

ScriptValue make_identifier(const char* chars, uint32_t length) {
  return make_identifier_hashed(chars, length, hash_bytes(chars, length), true);
}

// A literal-form string's characters outlive the runtime, so interning it
// may keep them instead of copying.
// A heap string remembers the interned copy it led to.
ScriptValue intern_new_string(const ScriptValue& string) {
  auto* body = string.type() == TYPE_HEAP_STRING ? static_cast<StringBody*>(string.object()) : nullptr;
  StringBytes bytes(string);
  // Only literal-form strings may have their characters kept rather than copied.
  bool literal = string.type() == TYPE_LITERAL_STRING;
  ScriptValue result =
      make_identifier_hashed(bytes.data(), bytes.size(), hash_bytes(bytes.data(), bytes.size()), literal);
  // A small result has no interned copy to remember, so the body is left as it was.
  if (body && result.type() == TYPE_INTERNED_STRING) body->interned = result.as_pointer<const char>();
  return result;
}

ScriptValue intern_value(const ScriptValue& value) {
  if (!value.is_string()) return value;
  return identifier_from_string(value);
}

uint32_t identifier_number(const ScriptValue& identifier) {
  if (identifier.type() != TYPE_INTERNED_STRING) return 0;
  return runtime().interns.index_of(string_chars(identifier));
}

ScriptIdentifier::ScriptIdentifier(const char* text) : ScriptIdentifier(text, cstr_length(text)) {}

// Passing false means the characters are always copied if interned.
ScriptIdentifier::ScriptIdentifier(const char* chars, uint32_t length)
    : ScriptValue(make_identifier_hashed(chars, length, hash_bytes(chars, length), false)) {}
