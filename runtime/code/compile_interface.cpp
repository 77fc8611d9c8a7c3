#include "runtime/code/compile_interface.h"

#include <cstring>
#include <string>

#include "runtime/library/array.h"
#include "runtime/object/autoloader.h"
#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/code/compiler_hook.h"
#include "runtime/vm/error.h"
#include "runtime/vm/exception_object.h"
#include "runtime/io/file_stream.h"
#include "runtime/object/full_collection.h"
#include "runtime/vm/interpreter.h"
#include "runtime/io/lzss_streams.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/xpat/source_reader.h"
#include "runtime/io/stream.h"
#include "runtime/text/string_value.h"
#include "runtime/io/value_serializer.h"

namespace {
constexpr char SERIAL_MAGIC[4] = {'x', 'y', 'l', 'o'};

// Serialised input holds any value; only a Code unit is loadable code (the
// reader has verified it before handing it out).
ScriptValue code_or_null(const ScriptValue& value) { return Code::of(value) ? value : ScriptValue(); }

ScriptValue deserialize_code(const ScriptValue& stream) {
  Stream* s = as_stream(stream);
  return s ? code_or_null(deserialize_value(*s)) : ScriptValue();
}

// The bytes are looked at, not consumed: whichever reader takes the stream
// starts where the caller left it.
bool starts_serialised(Stream& stream) {
  int64_t start = stream.tell();
  char head[sizeof SERIAL_MAGIC];
  std::size_t got = stream.read(head, sizeof head);
  stream.seek(start);
  return got == sizeof head && std::memcmp(head, SERIAL_MAGIC, sizeof head) == 0;
}

bool compiler_installed() {
  if (compiler_hook().compile && compiler_hook().eval_compile) return true;
  raise_error("UnsupportedError", "XRE1015", {{"object", ScriptString::from_literal("compile")}});
  return false;
}

ScriptValue with_suffix(const ScriptValue& name, const char* suffix) {
  return ScriptString::make(std::string(string_view_of(name)) + suffix);
}

// Runs a unit's top level with no arguments; its first result.
ScriptValue run_code(const ScriptValue& code) {
  Interpreter* in = begin_call();
  invoke_value(code, in);
  return in->result_at(0);
}

bool compile_error_pending() {
  Interpreter* in = current_interpreter();
  return in->exception_pending() && is_instance_of_host_class(in->pending_exception, &class_record_CompileError);
}

ScriptValue module_name_for(const ScriptValue& path, const ScriptValue& key) {
  if (is_empty_string(path)) return key;
  return ScriptString::make(std::string(string_view_of(path)) + "/" + std::string(string_view_of(key)));
}

// One load path's attempt at the module for `key`. True when the search
// ends here, with `result` the module's value (undefined when it gave none
// or failed); false to go on with the next path.
bool load_member_module(const ScriptValue& module, ScriptValue& result) {
  ScriptValue code = require_source(module);
  if (!code.truthy()) return compile_error_pending();
  result = run_code(code);
  if (current_interpreter()->exception_pending()) result = ScriptValue::undefined();
  return true;
}
}  // namespace

ScriptValue compile_value(const ScriptValue& source, const ScriptValue& name) {
  ScriptValue stream = source_stream(source);
  Stream* s = as_stream(stream);
  if (!s) return ScriptValue();
  if (starts_serialised(*s)) return deserialize_code(stream);
  return compile_source_stream(stream, name);
}

ScriptValue compile_source_stream(const ScriptValue& stream, const ScriptValue& name) {
  if (!compiler_installed()) return ScriptValue();
  ScriptValue reader = make_source_reader(stream, name);
  if (!reader.truthy()) return ScriptValue();
  ScriptValue code = compiler_hook().compile(reader, name);
  reader.reset();
  full_gc();
  return code;
}

ScriptValue eval_compile_value(const ScriptValue& source) {
  ScriptValue stream = source_stream(source);
  if (!stream.truthy() || !compiler_installed()) return ScriptValue();
  ScriptValue reader = make_source_reader(stream, ScriptString::from_literal("<eval>"));
  return reader.truthy() ? compiler_hook().eval_compile(reader) : ScriptValue();
}

ScriptValue open_file_stream(const ScriptValue& path, const char* mode) {
  ScriptValue stream = new_file_stream(string_chars(path), mode);
  if (static_cast<FileStream*>(as_stream(stream))->is_open()) return stream;
  raise_error("RuntimeError", "XRE1032", {{"name", path}});
  return ScriptValue();
}

ScriptValue compile_file(const ScriptValue& path) {
  ScriptValue stream = open_file_stream(path, "r");
  if (!stream.truthy()) return ScriptValue();
  ScriptValue code = compile_source_stream(stream, path);
  as_stream(stream)->close();
  return code;
}

ScriptValue require_source(const ScriptValue& module_name) {
  ScriptValue compiled = open_file_stream(with_suffix(module_name, ".xyloc"), "r");
  if (compiled.truthy()) {
    ScriptValue code = deserialize_code(compiled);
    as_stream(compiled)->close();
    if (code.truthy()) return code;
  }
  Interpreter* in = current_interpreter();
  in->clear_exception();
  ScriptValue code = compile_file(with_suffix(module_name, ".xylo"));
  if (code.truthy()) return code;
  if (!compile_error_pending()) in->clear_exception();
  return ScriptValue();
}

ScriptValue require_module(const ScriptValue& module_name) {
  ScriptValue code = require_source(module_name);
  return code.truthy() ? run_code(code) : ScriptValue::undefined();
}

ScriptValue load_compiled_from_memory(const void* bytes, uint32_t size) {
  ScriptValue decoder = new_compress_decoder(new_pointer_stream(bytes, size));
  return deserialize_code(decoder);
}

// The stored units are the program's own, so what makes one fail is the
// moment it is loaded at (no room left for its calls or for reading it),
// not its bytes: the error is the caller's to raise where the member was
// wanted, and the class is bound again at the next use.
bool load_builtin_script(const void* bytes, uint32_t size) {
  ScriptValue code = load_compiled_from_memory(bytes, size);
  if (code.truthy()) run_code(code);
  return !current_interpreter()->exception_pending();
}

// A module that ran but gave undefined ends the search as one that failed
// does: the same file is never run a second time through another path.
// Misses are never cached, so a later lookup tries the files again.
const ScriptValue* autoloader_find_member(ObjectHeader* object, const ScriptValue& primary,
                                          const ScriptValue& secondary, bool inherited, uint32_t* accessibility,
                                          bool* no_cache) {
  const ScriptValue* found = Class::class_find_member(object, primary, secondary, inherited, accessibility, no_cache);
  if (found != &undefined_value || !primary.is_string()) return found;
  auto* loader = static_cast<AutoLoader*>(object);
  ScriptValue paths = loader->load_paths;  // a module may append to it meanwhile
  Array* list = array_of(paths);
  for (int32_t i = 0; list && i < list->length(); ++i) {
    ScriptValue result = ScriptValue::undefined();
    if (!load_member_module(module_name_for(list->element_at(i), primary), result)) continue;
    if (result.is_undefined()) break;
    loader->define_member_public(primary, result, undefined_value);
    return Class::class_find_member(object, primary, secondary, inherited, accessibility, no_cache);
  }
  if (no_cache) *no_cache = true;
  return found;
}
