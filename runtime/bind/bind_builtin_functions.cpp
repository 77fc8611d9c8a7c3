// `Builtin`, the namespace `builtin` itself: the functions that reach the
// runtime as a whole (the text map, format and text, the caller's context,
// require, the collector's controls, printing, opening files, loading,
// compiling and evaluating code). Members are called on `builtin`.
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/bind/bind.h"
#include "runtime/core/builtin_records.h"
#include "runtime/code/code.h"
#include "runtime/code/code_loading.h"
#include "runtime/library/container_hooks.h"
#include "runtime/library/container_iterate.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/error.h"
#include "runtime/io/file_stream.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/object/full_collection.h"
#include "runtime/library/map.h"
#include "runtime/core/runtime.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/stream.h"
#include "runtime/io/stream_members.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_object.h"
#include "runtime/core/value_conversions.h"

namespace {
constexpr HostClassRecord* ANY = &class_record_Any;
constexpr HostClassRecord* STRING = &StringBody::host_class;

// bind.h declares parameters by their C++ type; these members also declare
// String parameters, which arrive as values but are checked by the
// machine before the member runs. With `Rest` the last parameter receives the
// surplus arguments as an Arguments.
template <auto F, bool Rest, HostClassRecord*... Params>
struct Declared {
  using Typed = binding::Function<F>;
  static_assert(sizeof...(Params) == Typed::arity, "one class per parameter");
  static constexpr HostClassRecord* const classes[] = {ANY, Params..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{
      Typed::thunk, classes, 1, uint8_t(Rest ? Typed::arity - 1 : Typed::arity), uint8_t(Rest), 0};
};

template <auto F, HostClassRecord*... Params>
void bind_declared(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bind_method(klass, ScriptIdentifier(name), &Declared<F, false, Params...>::descriptor);
  binding::apply_defaults(klass, defaults);
}

template <auto F, HostClassRecord*... Params>
void bind_declared_rest(Class* klass, const char* name) {
  bind_method(klass, ScriptIdentifier(name), &Declared<F, true, Params...>::descriptor);
}

// --- the text map, format and text ------------------------------------------

// The pairs are gathered before the map changes, so a map given its own
// contents (or an iterator whose steps read the text map) sees them whole.
void store_text_pairs(const ScriptValue& source, bool empty_first) {
  std::vector<std::pair<ScriptValue, ScriptValue>> pairs;
  each_pair_of(source, [&](const ScriptValue& k, const ScriptValue& v) {
    pairs.emplace_back(k, v);
    return true;
  });
  ScriptValue& text_map = runtime_roots().text_map;
  if (!map_of(text_map)) text_map = new_map();
  Map* map = map_of(text_map);
  if (empty_first) map->clear();
  for (const auto& [key, value] : pairs) map->insert(key, value);
}

void assign_text_map(const ScriptValue&, const ScriptValue& source) { store_text_pairs(source, true); }
void append_text_map(const ScriptValue&, const ScriptValue& source) { store_text_pairs(source, false); }

// A format is an ordinary string; calling it is what formats.
ScriptValue format(const ScriptValue&, const ScriptValue& text) { return text; }
ScriptValue text(const ScriptValue&, const ScriptValue& key) { return make_text_from_value(key); }

// --- the caller's context -----------------------------------------------------

// The member runs in a frame of its own; its caller's scopes are captured by
// looking from the frame below, exactly as a closure made there would.
void current_context(NativeCallArgs* a) {
  Interpreter* in = a->interpreter;
  int32_t depth = in->frames.size();
  if (depth < 2) {
    a->result = ScriptValue();
    return;
  }
  CallFrame* own = in->frame;
  in->frame = in->frames[depth - 2];
  a->result = in->capture_scope(0, debug_enabled());
  in->frame = own;
}

// --- the collector ------------------------------------------------------------

void gc(const ScriptValue&) { runtime().objects.collect_young(); }
void full_collection(const ScriptValue&) { full_gc(); }
void disable_gc(const ScriptValue&) { runtime().objects.disable(); }
void enable_gc(const ScriptValue&) { runtime().objects.enable(); }
// Any value is accepted and only its truth counts, as for every bool
// parameter of the library.
void set_gc_stress(const ScriptValue&, bool on) { runtime().stress = on ? 1 : 0; }

// --- printing -------------------------------------------------------------------

// Output before the standard streams exist goes nowhere rather than failing.
Stream* standard_output() { return as_stream(runtime_roots().stdout_stream); }

void print(const ScriptValue&, const ScriptValue& value) {
  if (Stream* out = standard_output()) out->write_text_of(value);
}

void println(const ScriptValue&, const ScriptValue& value) {
  if (Stream* out = standard_output()) {
    bool failed_before = script_error_pending();
    out->write_text_of(value);
    if (failed_before || !script_error_pending()) out->write("\n", 1);
  }
}

void print_formatted(const ScriptValue&, const ScriptValue& format_text, const ScriptValue& arguments) {
  if (Stream* out = standard_output()) stream_printf(*out, format_text, arguments);
}

// --- files and code ---------------------------------------------------------------

// The stream is made whatever happens (FileStream itself never raises); the
// failure to open is this function's to report.
ScriptValue open(const ScriptValue&, const ScriptValue& path, const ScriptValue& mode) {
  ScriptValue stream = new_file_stream(string_chars(path), string_view_of(mode));
  if (static_cast<FileStream*>(as_native_object(stream))->is_open()) return stream;
  raise_error("RuntimeError", "XRE1032", {{"name", path}});
  return ScriptValue();
}

// Members whose work lies with the compiler say so when it is not linked in.
template <class Entry>
bool loading_available(Entry entry, const char* name) {
  if (entry) return true;
  raise_error("UnsupportedError", "XRE1015", {{"object", ScriptString(name)}});
  return false;
}

ScriptValue compile_file(const ScriptValue&, const ScriptValue& path) {
  auto entry = code_loading().compile_file;
  return loading_available(entry, "compile_file") ? entry(path) : ScriptValue();
}

ScriptValue compile(const ScriptValue&, const ScriptValue& source, const ScriptValue& name) {
  auto entry = code_loading().compile;
  return loading_available(entry, "compile") ? entry(source, name) : ScriptValue();
}

ScriptValue eval_compile(const ScriptValue&, const ScriptValue& source) {
  auto entry = code_loading().eval_compile;
  return loading_available(entry, "eval_compile") ? entry(source) : ScriptValue();
}

ScriptValue require_source(const ScriptValue&, const ScriptValue& name) {
  auto entry = code_loading().require_source;
  return loading_available(entry, "require_source") ? entry(name) : ScriptValue();
}

ScriptValue require(const ScriptValue&, const ScriptValue& name) {
  auto entry = code_loading().require;
  return loading_available(entry, "require") ? entry(name) : ScriptValue::undefined();
}

// The surplus arguments of `load` become the loaded top level's arguments,
// ordered and named as they came.
ScriptValue load(const ScriptValue& self, const ScriptValue& path, const ScriptValue& arguments) {
  ScriptValue code = compile_file(self, path);
  if (!code.truthy()) return ScriptValue::undefined();
  Interpreter* in = begin_call();
  in->spread_arguments(arguments);
  invoke_value(code, in);
  return in->result_at(0);
}

// A negative depth would name a frame above `eval` itself, which scripts
// cannot mean; it gives undefined like a depth beyond the outermost frame,
// and so does the largest Int, which no stack reaches and which `eval`'s own
// frame would take past the Int range.
void eval(NativeCallArgs* a) {
  Interpreter* in = a->interpreter;
  ScriptValue source = in->argument(0);
  int32_t depth = value_to_i(in->argument_or(1, ScriptValue::from_int(0)));
  if (in->exception_pending() || depth < 0 || depth == INT32_MAX) return;
  ScriptValue code = Code::of(source) ? source : eval_compile(a->self, source);
  if (!code.truthy() || in->exception_pending()) return;
  auto entry = code_loading().eval_at_level;
  if (!loading_available(entry, "eval")) return;
  a->result = entry(code, depth + 1);
}
}  // namespace

void bind_builtin_members(Class* builtin) {
  bind<&assign_text_map>(builtin, "assign_text_map");
  bind<&append_text_map>(builtin, "append_text_map");
  bind_declared<&format, STRING>(builtin, "format");
  bind_declared<&text, STRING>(builtin, "text");
  bind_raw<&current_context>(builtin, "current_context");
  bind_declared<&require, STRING>(builtin, "require");
  bind_declared<&require_source, STRING>(builtin, "require_source");
  bind<&gc>(builtin, "gc");
  bind<&full_collection>(builtin, "full_gc");
  bind<&disable_gc>(builtin, "disable_gc");
  bind<&enable_gc>(builtin, "enable_gc");
  bind<&set_gc_stress>(builtin, "set_gc_stress");
  bind<&print>(builtin, "print");
  bind<&println>(builtin, "println");
  bind_declared_rest<&print_formatted, STRING, ANY>(builtin, "printf");
  bind_declared<&open, STRING, STRING>(builtin, "open", {{"mode", ScriptString("r")}});
  bind_declared_rest<&load, STRING, ANY>(builtin, "load");
  bind_declared<&compile_file, STRING>(builtin, "compile_file");
  bind_declared<&compile, ANY, STRING>(builtin, "compile");
  bind_declared<&eval_compile, ANY>(builtin, "eval_compile");
  bind_raw<&eval>(builtin, "eval");
}
