/*
 * Creates pattern elements and turns script values into them. to_element maps ranges by their
 * exact class, callables to CALL, and strings to a left-leaning chain of per-character EQL
 * elements joined by CONCAT. pattern_element puts a small round-robin cache of short texts in
 * front of it, emptied whenever the runtime's character code object changes. The ops table points
 * freeing, member release and collector visits at param1, param2 and the compiled graph.
 * clear_text_patterns must run before the runtime frees its objects so the cache holds no
 * references by then.
 */
#include "runtime/xpat/xpat_element.h"

#include <cstring>
#include <new>

#include "runtime/object/class.h"
#include "runtime/vm/error.h"
#include "runtime/core/memory.h"
#include "runtime/iteration/range.h"
#include "runtime/core/runtime.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/xpat_graph.h"

namespace {
// Same raw-memory pattern as the other host objects: destroy in place, then free by size.
void free_element(ObjectHeader* object) {
  static_cast<Element*>(object)->~Element();
  runtime_free(object, sizeof(Element));
}
void release_element(ObjectHeader* object) {
  auto* e = static_cast<Element*>(object);
  e->param1.reset();
  e->param2.reset();
  e->graph.reset();
}
void visit_element(ObjectHeader* object, int delta) {
  auto* e = static_cast<Element*>(object);
  // param3 is a plain int, so only the three value members need visiting besides visit_references.
  e->visit_references(delta);
  gc_visit_value(delta, e->param1);
  gc_visit_value(delta, e->param2);
  gc_visit_value(delta, e->graph);
}
constexpr OpsTable make_element_ops() {
  OpsTable t = make_ops_table(&class_record_Element, 0, sizeof(Element), true, free_element);
  t.release_members = release_element;
  t.visit_children = visit_element;
  return t;
}

// The order must follow the Type enum, since element_type_name indexes this array by the kind's
// numeric value.
const char* const type_names[Element::TYPE_COUNT] = {
    "TYPE_INVALID",  "TYPE_ANY",    "TYPE_BOS",    "TYPE_EOS",       "TYPE_BOL",        "TYPE_EOL",
    "TYPE_BACKREF",  "TYPE_EQL",    "TYPE_PRED",   "TYPE_CALL",      "TYPE_INT_RANGE",  "TYPE_FLOAT_RANGE",
    "TYPE_CH_RANGE", "TYPE_CH_SET", "TYPE_GREED",  "TYPE_LOOKAHEAD", "TYPE_LOOKBEHIND", "TYPE_LEAF",
    "TYPE_NODE",     "TYPE_ERROR",  "TYPE_CONCAT", "TYPE_OR",        "TYPE_MORE0",      "TYPE_MORE1",
    "TYPE_01",       "TYPE_EMPTY",  "TYPE_CAP",    "TYPE_DECL"};

bool has_class(const RangeObject* r, HostClassRecord& record) {
  // Compares the range's class object with the registered host class by identity, so a range whose
  // class is a subclass of one of these does not match.
  return static_cast<const ObjectHeader*>(r->klass) == static_cast<ObjectHeader*>(host_class(&record));
}

std::size_t next_char_length(const StringBytes& bytes, std::size_t offset) {
  // A zero length is counted as one byte so every loop over the text advances.
  std::size_t length = runtime().ch_code->char_length_in(bytes.data() + offset, bytes.size() - offset);
  return length == 0 ? 1 : length;
}

// A text's graph has a state and an edge per character: a text too long
// for any graph is refused before its elements (two per character) are made.
bool too_long_for_a_pattern(const StringBytes& bytes) {
  // Each character takes at least one byte, so a text with no more bytes than the limit cannot
  // exceed it and the count is skipped.
  if (bytes.size() <= MAX_PATTERN_CHARACTERS) return false;
  std::size_t characters = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += next_char_length(bytes, offset))
    if (++characters > MAX_PATTERN_CHARACTERS) {
      // The error is raised here; string_element then returns null.
      raise_pattern_too_large();
      return true;
    }
  return false;
}

// A string becomes one EQL per character, chained to the left, so that
// concatenating onto it later (`concat`) can re-associate cheaply.
ScriptValue string_element(const ScriptValue& text) {
  StringBytes bytes(text);
  // An empty text becomes a single EMPTY element, not a chain.
  if (bytes.size() == 0) return new_element(Element::TYPE_EMPTY);
  if (too_long_for_a_pattern(bytes)) return ScriptValue();
  ScriptValue chain;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    std::size_t length = next_char_length(bytes, offset);
    // When the whole text is one character, the original string value is reused rather than
    // copying its bytes.
    ScriptValue eql = length == bytes.size()
                          ? new_element(Element::TYPE_EQL, text)
                          : new_element(Element::TYPE_EQL, ScriptString::make(bytes.data() + offset, uint32_t(length)));
    // For "abc": EQL(a), then CONCAT(EQL(a), EQL(b)), then CONCAT(that, EQL(c)).
    chain = chain.is_null() ? eql : new_element(Element::TYPE_CONCAT, chain, eql);
    offset += length;
  }
  return chain;
}

// Texts longer than this are converted afresh each time: the cache is for
// separators and keywords, not for holding large strings alive.
constexpr uint32_t CACHED_TEXT_LIMIT = 64;
constexpr uint32_t CACHED_TEXTS = 8;

struct TextPatternCache {
  ScriptValue texts[CACHED_TEXTS];
  ScriptValue elements[CACHED_TEXTS];
  uint32_t next = 0;  // the entry replaced next, round robin
  // The character code the elements were split by; another one empties
  // the cache.
  const void* ch_code = nullptr;
};
TextPatternCache text_patterns;

// Equal bytes and equal lengths: a text held inside the value keeps its
// length in the tag, so "" and a lone NUL have the same payload.
bool same_text(const ScriptValue& a, const ScriptValue& b) {
  // Identical tag and payload are equal for any value; otherwise only strings go on to compare
  // sizes and bytes, so an empty cache slot never matches a string.
  if (a.tag == b.tag && a.payload == b.payload) return true;
  if (!a.is_string()) return false;
  uint32_t size = string_data_size(a);
  return size == string_data_size(b) && std::memcmp(string_chars(a), string_chars(b), size) == 0;
}
}  // namespace

const OpsTable Element::ops = make_element_ops();

Element* as_element(const ScriptValue& value) {
  // Only objects whose ops pointer is Element::ops count, whatever their class.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &Element::ops) return nullptr;
  return static_cast<Element*>(value.object());
}

ScriptValue new_element(int32_t type, const ScriptValue& param1, const ScriptValue& param2, int32_t param3,
                        bool inverted) {
  // Constructing in place gives the default member values (TYPE_INVALID, not inverted) before init
  // and the assignments.
  auto* e = new (runtime_alloc(sizeof(Element))) Element();
  e->init(&Element::ops, host_class(&class_record_Element));
  e->type = uint8_t(type);
  e->inverted = inverted;
  e->param1 = param1;
  e->param2 = param2;
  e->param3 = param3;
  return ScriptValue::adopt(e);
}

const char* element_type_name(int32_t type) {
  return type >= 0 && type < Element::TYPE_COUNT ? type_names[type] : nullptr;
}

bool is_pattern_callable(const ScriptValue& value) {
  switch (value.type()) {
    case TYPE_NATIVE_DESCRIPTOR:
    case TYPE_NATIVE_METHOD:
    case TYPE_NATIVE_FUN:
    case TYPE_METHOD:
    case TYPE_FUN:
    case TYPE_LAMBDA:
    case TYPE_FIBER:
      return true;
    default:
      return false;
  }
}

ScriptValue to_element(const ScriptValue& value) {
  if (as_element(value)) return value;
  if (RangeObject* r = range_of(value)) {
    if (has_class(r, class_record_IntRange)) return new_element(Element::TYPE_INT_RANGE, value);
    if (has_class(r, class_record_FloatRange)) return new_element(Element::TYPE_FLOAT_RANGE, value);
    if (has_class(r, class_record_ChRange)) return new_element(Element::TYPE_CH_RANGE, value);
  }
  if (is_pattern_callable(value)) return new_element(Element::TYPE_CALL, value);
  if (value.is_string()) return string_element(value);
  // No conversion applies: the error is raised and null is returned.
  raise_error("RuntimeError", "XRE1026");
  return ScriptValue();
}

ScriptValue pattern_element(const ScriptValue& pattern) {
  // string_data_size counts bytes, so a 64-byte text is cached and a 65-byte one converts afresh.
  if (!pattern.is_string() || string_data_size(pattern) > CACHED_TEXT_LIMIT) return to_element(pattern);
  TextPatternCache& c = text_patterns;
  // Cached elements were split by the old character code, so they are dropped rather than reused.
  if (c.ch_code != runtime().ch_code) {
    clear_text_patterns();
    c.ch_code = runtime().ch_code;
  }
  for (uint32_t i = 0; i < CACHED_TEXTS; ++i)
    if (same_text(c.texts[i], pattern)) return c.elements[i];
  ScriptValue element = string_element(pattern);
  uint32_t slot = c.next;
  // Slots are replaced in insertion order: after slot 7 the next one is 0, whether or not an entry
  // was recently hit.
  c.next = (slot + 1) % CACHED_TEXTS;
  c.texts[slot] = pattern;
  c.elements[slot] = element;
  return element;
}

void clear_text_patterns() {
  for (uint32_t i = 0; i < CACHED_TEXTS; ++i) {
    // Resetting releases the cache's references to the texts and their elements.
    text_patterns.texts[i].reset();
    text_patterns.elements[i].reset();
  }
  text_patterns.next = 0;
  // A null ch_code never equals the runtime's, so the next pattern_element records the current one
  // afresh.
  text_patterns.ch_code = nullptr;
}
