/*
 * Builds and inspects exception objects. The ops table ties the ExceptionObject layout to the
 * collector (free, release, visit). new_exception_object and make_exception allocate an exception
 * and start it with a text message and an empty backtrace, and append_backtrace grows that
 * backtrace as the exception unwinds. omitted_calls is the state those calls share: at -1 every
 * line is kept, and once keep_backtrace_ends moves it to 0, append_backtrace keeps only the
 * innermost and outermost lines with a count line between them. The small flag accessors treat a
 * value that is not an ExceptionObject as unmarked and leave it alone.
 */
#include "runtime/vm/exception_object.h"

#include <string>

#include "runtime/library/array.h"
#include "runtime/core/builtin_records.h"
#include "runtime/library/container_text.h"
#include "runtime/core/memory.h"
#include "runtime/text/string_value.h"

namespace {
void free_exception(ObjectHeader* object) {
  static_cast<ExceptionObject*>(object)->~ExceptionObject();
  runtime_free(object, sizeof(ExceptionObject));
}
// Drops the two held values but keeps the object's memory; destroying and freeing is left to
// free_exception.
void release_exception(ObjectHeader* object) {
  auto* e = static_cast<ExceptionObject*>(object);
  e->message.reset();
  e->backtrace.reset();
}
// Passes the collector's delta to the inherited references first, then to the message and
// backtrace, which the base object does not know about.
void visit_exception(ObjectHeader* object, int delta) {
  auto* e = static_cast<ExceptionObject*>(object);
  e->visit_references(delta);
  gc_visit_value(delta, e->message);
  gc_visit_value(delta, e->backtrace);
}
constexpr OpsTable make_exception_ops() {
  OpsTable t = make_ops_table(&class_record_Exception, 0, sizeof(ExceptionObject), true, free_exception);
  // The two value fields are only seen by the collector through these callbacks, set over the base
  // table.
  t.release_members = release_exception;
  t.visit_children = visit_exception;
  return t;
}

// A string message is kept as it is; any other value is written out by write_text_of, so
// start_exception always stores a string value.
ScriptValue text_of(const ScriptValue& value) {
  if (value.is_string()) return value;
  std::string out;
  write_text_of(out, value);
  return string_value_of(out);
}

}  // namespace

const OpsTable ExceptionObject::ops = make_exception_ops();

ExceptionObject* ExceptionObject::of(const ScriptValue& value) {
  // The match is on the ops table, not the class, so instances of every derived error class made
  // by new_exception_object match too.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<ExceptionObject*>(value.object());
}

ScriptValue new_exception_object(Class* klass, const ScriptValue& message) {
  auto* e = new (runtime_alloc(sizeof(ExceptionObject))) ExceptionObject();
  e->init(&ExceptionObject::ops, klass);
  start_exception(e, message);
  return ScriptValue::adopt(e);
}

void start_exception(ExceptionObject* exception, const ScriptValue& message) {
  exception->message = text_of(message);
  exception->backtrace = new_array(0);
  exception->omitted_calls = -1;
  exception->unwinding_from_overflow = false;
  exception->finally_overflowed = false;
}

bool is_exception(const ScriptValue& value) { return is_instance_of(value, host_class(&class_record_Exception)); }

ScriptValue make_exception(const char* error_class, const ScriptValue& message) {
  HostClassRecord* record = builtin_record_named(error_class);
  // An error class name with no builtin record falls back to RuntimeError.
  Class* klass = host_class(record ? record : &class_record_RuntimeError);
  return new_exception_object(klass, message);
}

// Null, undefined and false are wrapped too: a falsy pending value would
// read as "nothing pending", and the throw would vanish.
ScriptValue as_exception(const ScriptValue& value) {
  if (ExceptionObject::of(value)) return value;
  // Catches instances of Exception's class whose object is not laid out as an ExceptionObject,
  // which the ops check above misses.
  if (is_exception(value)) return value;
  return make_exception("RuntimeError", value);
}

void append_backtrace(const ScriptValue& exception, const ScriptValue& file, int32_t line,
                      const ScriptValue& function) {
  ExceptionObject* e = ExceptionObject::of(exception);
  if (!e) return;
  std::string text = "\t";
  text += string_view_of(file);
  text += ":" + std::to_string(line) + ": in ";
  text += string_view_of(function);
  Array* a = array_of(e->backtrace);
  // A backtrace that is not an array, for instance after a script replaced it, gets no line.
  if (!a) return;
  // Once calls are left out: the innermost lines, the omission line, then
  // a window of the outermost lines that slides outwards.
  constexpr int32_t inner = BACKTRACE_INNERMOST_KEPT, outer = BACKTRACE_OUTERMOST_KEPT;
  int32_t n = a->length();
  // Example with 10 and 10: up to 20 lines are simply pushed; at 20 lines with omitted_calls 0,
  // index 10 is replaced by "... (1 call left out)" and the new line pushed, giving 21; at 21
  // lines the line at index 11 is dropped and the count rises, so the length stays 21.
  if (e->omitted_calls < 0 || n < inner + outer) {
    a->push_back(string_value_of(text));
    return;
  }
  if (e->omitted_calls == 0 || n < inner + 1 + outer) {
    // The oldest outer line makes way for the omission line (also when
    // a script shortened the array it caught).
    a->erase(inner, 1);
    a->insert(inner, empty_string);
  } else {
    a->erase(inner + 1, 1);
  }
  ++e->omitted_calls;
  a->set_at(inner, string_value_of("\t... (" + std::to_string(e->omitted_calls) +
                                   (e->omitted_calls == 1 ? " call" : " calls") + " left out)"));
  a->push_back(string_value_of(text));
}

bool is_stack_overflow(const ScriptValue& exception) {
  ExceptionObject* e = ExceptionObject::of(exception);
  // The omitted_calls mark set by keep_backtrace_ends doubles as the sign of a stack overflow.
  return e && e->omitted_calls >= 0;
}

bool is_unwinding_overflow(const ScriptValue& exception) {
  ExceptionObject* e = ExceptionObject::of(exception);
  return e && e->unwinding_from_overflow;
}

void settle_overflow(const ScriptValue& exception) {
  // Both flags are cleared together.
  if (ExceptionObject* e = ExceptionObject::of(exception)) e->unwinding_from_overflow = e->finally_overflowed = false;
}

bool overflowed_in_finally(const ScriptValue& exception) {
  ExceptionObject* e = ExceptionObject::of(exception);
  return e && e->finally_overflowed;
}

void note_overflow_in_finally(const ScriptValue& exception) {
  if (ExceptionObject* e = ExceptionObject::of(exception)) e->finally_overflowed = true;
}

void keep_backtrace_ends(const ScriptValue& exception) {
  if (ExceptionObject* e = ExceptionObject::of(exception))
    if (e->omitted_calls < 0) e->omitted_calls = 0;
}

bool has_backtrace(const ScriptValue& exception) {
  ExceptionObject* e = ExceptionObject::of(exception);
  Array* lines = e ? array_of(e->backtrace) : nullptr;
  return lines && lines->length() > 0;
}

ScriptValue exception_text(const ScriptValue& exception) {
  std::string out;
  Class* klass = class_of(exception);
  ScriptValue name = klass ? klass->name() : ScriptValue();
  out += string_view_of(name);
  out += ": ";
  ExceptionObject* e = ExceptionObject::of(exception);
  if (e) out += string_view_of(e->message);
  out += "\n";
  // Lines are joined with no trailing newline; a value that is not an ExceptionObject gives only
  // the class name line.
  if (Array* lines = e ? array_of(e->backtrace) : nullptr) {
    for (int32_t i = 0; i < lines->length(); ++i) {
      if (i) out += "\n";
      out += string_view_of(lines->elements[i]);
    }
  }
  return string_value_of(out);
}
