#include "runtime/library/container_text.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/text/char_codes.h"
#include "runtime/object/class.h"
#include "runtime/library/container_hooks.h"
#include "runtime/library/map.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_limit.h"
#include "runtime/library/values.h"
#include "runtime/vm/error.h"

namespace {
// Containers on the way from the outermost one being printed to the current
// one. Printing is single-threaded and never re-entered from elsewhere.
std::vector<const ObjectHeader*>& printing() {
  static std::vector<const ObjectHeader*> stack;
  return stack;
}

// Marks a container as being printed for as long as it lives; `refused` when
// it is printed already or the nesting is too deep, and also (with the
// stack-overflow error raised) when the native stack has no room for it.
class PrintGuard {
 public:
  explicit PrintGuard(const ObjectHeader* object) {
    if (native_recursion_refused()) return;
    auto& stack = printing();
    for (const ObjectHeader* o : stack)
      if (o == object) return;
    if (stack.size() >= std::size_t(MAX_TEXT_DEPTH)) return;
    stack.push_back(object);
    pushed_ = true;
  }
  ~PrintGuard() {
    if (pushed_) printing().pop_back();
  }
  PrintGuard(const PrintGuard&) = delete;
  PrintGuard& operator=(const PrintGuard&) = delete;
  bool refused() const { return !pushed_; }

 private:
  bool pushed_ = false;
};

constexpr const char* ALREADY_PRINTING = "[...]";

// The text short_text_of is filling and the length at which the containers
// written into it stop. Other texts made meanwhile (an element's "to_s"
// printing something) are not cut.
struct CutPoint {
  const std::string* text = nullptr;
  std::size_t at = 0;
};
CutPoint& cut_point() {
  static CutPoint point;
  return point;
}

// Checked after every element, so a container stops within one element's
// text of its limit: a shortened text is long enough, or the container's own
// text (from `start`) has passed the cap, which raises.
bool text_full(const std::string& out, std::size_t start) {
  const CutPoint& cut = cut_point();
  if (cut.text == &out && out.size() >= cut.at) return true;
  return text_too_long(out.size() - start);
}

// The longest prefix of at most `limit` bytes that ends between characters.
std::size_t character_boundary(const std::string& text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at + char_length_within(text.data() + at, static_cast<uint32_t>(text.size() - at));
    if (next > limit) break;
    at = next;
  }
  return at;
}

void append_string(std::string& out, const ScriptValue& text) {
  std::string_view view = string_view_of(text);
  out.append(view.data(), view.size());
}

// Only exact maps and sets print natively: a script subclass may define its
// own "to_s".
bool prints_as_map(const ScriptValue& value) {
  Map* map = map_of(value);
  if (!map) return false;
  Class* klass = class_of(value);
  return klass == host_class(&class_record_Map) || klass == host_class(&class_record_Set);
}
}  // namespace

ScriptValue string_value_of(const std::string& text) {
  return ScriptString::make(text.data(), static_cast<uint32_t>(text.size()));
}

std::string short_text_of(const ScriptValue& value, std::size_t limit) {
  std::string out;
  CutPoint& cut = cut_point();
  const CutPoint outer = cut;
  cut = {&out, limit};
  write_text_of(out, value);
  cut = outer;
  if (out.size() > limit) {
    out.resize(character_boundary(out, limit));
    out += "...";
  }
  return out;
}

void write_text_of(std::string& out, const ScriptValue& value) {
  char buffer[32];
  switch (value.type()) {
    case TYPE_NULL:
      out += "null";
      return;
    case TYPE_UNDEFINED:
      out += "undefined";
      return;
    case TYPE_FALSE:
      out += "false";
      return;
    case TYPE_TRUE:
      out += "true";
      return;
    case TYPE_INT:
      // What "%d" prints, without the C library's format parsing.
      out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value.int_bits()).ptr);
      return;
    case TYPE_FLOAT:
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value.float_bits()));
      out += buffer;
      return;
    case TYPE_ARRAY:
      write_array_text(out, value, ScriptString::from_literal(", "), true);
      return;
    case TYPE_VALUES:
      write_values_text(out, value);
      return;
    default:
      break;
  }
  if (value.is_string()) {
    append_string(out, value);
    return;
  }
  if (prints_as_map(value)) {
    write_map_text(out, value);
    return;
  }
  ScriptValue text = container_hooks().send_to_s(value);
  if (text.is_string()) append_string(out, text);
}

void write_array_text(std::string& out, const ScriptValue& array_value, const ScriptValue& separator, bool brackets) {
  const Array* array = array_part_of(array_value);
  PrintGuard guard(array);
  if (guard.refused()) {
    out += ALREADY_PRINTING;
    return;
  }
  const std::size_t start = out.size();
  if (brackets) out += '[';
  std::string_view sep = string_view_of(separator);
  // The length is read at every step: an element's "to_s" may change it.
  for (int32_t i = 0; i < array->length(); ++i) {
    if (i > 0) out.append(sep.data(), sep.size());
    ScriptValue element = array->elements[i];
    write_text_of(out, element);
    if (script_error_pending() || text_full(out, start)) break;
  }
  if (brackets) out += ']';
}

void write_values_text(std::string& out, const ScriptValue& values) {
  PrintGuard guard(values.object());
  if (guard.refused()) {
    out += ALREADY_PRINTING;
    return;
  }
  const std::size_t start = out.size();
  out += '(';
  bool first = true;
  for (ScriptValue link = values; link.type() == TYPE_VALUES;) {
    auto* v = static_cast<Values*>(link.object());
    if (!first) out += ", ";
    first = false;
    write_text_of(out, v->head);
    if (script_error_pending() || text_full(out, start)) break;
    ScriptValue next = v->tail;
    link = next;
  }
  out += ')';
}

void write_map_text(std::string& out, const ScriptValue& map_value) {
  Map* map = map_of(map_value);
  PrintGuard guard(map);
  if (guard.refused()) {
    out += ALREADY_PRINTING;
    return;
  }
  bool set = map->is_set();
  if (!set && map->size() == 0) {
    out += "[:]";
    return;
  }
  const std::size_t start = out.size();
  out += '[';
  // A map iterator walks the entries: it survives an element's "to_s"
  // erasing the entry being printed.
  ScriptValue walk = new_map_iter(map_value, set ? MapIter::MEMBERS : MapIter::PAIRS);
  ScriptValue key, value;
  for (bool first = true; map_iter_of(walk)->step(key, value); first = false) {
    if (!first) out += ", ";
    write_text_of(out, key);
    if (!set) {
      out += ':';
      write_text_of(out, value);
    }
    if (script_error_pending() || text_full(out, start)) break;
  }
  out += ']';
}
