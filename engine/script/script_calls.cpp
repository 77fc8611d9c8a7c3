// Native-to-script calls and exception reports.
#include "engine/script/script_calls.h"

#include <cstdio>

#include "runtime/core/builtin_records.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/stream.h"
#include "runtime/library/container_text.h"
#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/interpreter.h"

namespace pitvane::engine {

ScriptValue scriptMember(const ScriptValue& code, const char* name) {
  if (!Class::of(code)) return ScriptValue::undefined();
  // Starts negative so a failed lookup is detectable: the lookup sets a non-negative access only
  // when it finds `name`, and on a miss the returned slot is not used.
  int32_t access = -1;
  ScriptValue member = *cached_lookup(code, ScriptIdentifier(name), &access);
  return access < 0 ? ScriptValue::undefined() : member;
}

void callScript(const ScriptValue& function, const ScriptValue& self, std::initializer_list<ScriptValue> args) {
  // Each call takes a fresh interpreter frame; `self` and the arguments, in list order, must be
  // set before `invoke_value` runs.
  Interpreter* in = begin_call();
  in->frame->self = self;
  for (const ScriptValue& a : args) in->add_argument(a);
  invoke_value(function, in);
  // The result slot is read and discarded, so callers never see a return value.
  in->result_at(0);
}

namespace {
// Writes the exception's text on a runtime stream, ending it with a line
// feed; standard output is flushed first so the text follows what the
// scripts printed before.
void writeException(const ScriptValue& stream, const ScriptValue& exception) {
  Stream* out = as_stream(stream);
  std::fflush(stdout);
  // The flush above happens even when `stream` is not a stream, in which case nothing is written.
  if (!out) return;
  ScriptValue text = exception_text(exception);
  out->write_text_of(text);
  out->write("\n", 1);
  out->flush();
}
}  // namespace

bool printPendingException() {
  Interpreter* in = current_interpreter();
  ScriptValue failure = in->take_exception();
  // Taking and then clearing leaves no pending exception, so a second call returns false until a
  // script raises again.
  in->clear_exception();
  // A falsy taken value means there was no exception.
  if (!failure.truthy()) return false;
  writeException(runtime_roots().stdout_stream, failure);
  std::fflush(stdout);
  return true;
}

void printExceptionToStandardError(const ScriptValue& exception) {
  writeException(runtime_roots().stderr_stream, exception);
  std::fflush(stderr);
}

bool isCompileError(const ScriptValue& exception) {
  return is_instance_of_host_class(exception, &class_record_CompileError);
}

std::string exceptionText(const ScriptValue& exception) {
  return std::string(string_view_of(exception_text(exception)));
}

std::string textOf(const ScriptValue& value) {
  std::string text;
  write_text_of(text, value);
  return text;
}

}  // namespace pitvane::engine
