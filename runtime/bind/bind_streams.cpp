// Script members of the stream classes, `filesystem` and its Entries, the
// stream constructors, and the three standard stream objects.
//
// The stream members come as a table of functions of one shape; each is
// bound as a native method whose bound data is the function, under a
// descriptor chosen by the member's parameter classes. A receiver is turned
// into a Stream only when it really is one: a script class that derives from
// Stream makes plain instances.
#include <cstring>
#include <string_view>

#include "runtime/bind/bind_members.h"
#include "runtime/core/builtin_records.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/filesystem_functions.h"
#include "runtime/text/identifiers.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/io/lzss_streams.h"
#include "runtime/io/memory_stream.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/std_streams.h"
#include "runtime/io/stream_members.h"
#include "runtime/io/string_stream.h"

using namespace binding;

namespace {
constexpr HostClassRecord* STREAM = &class_record_Stream;

bool is_stream(const ScriptValue& v) { return as_stream(v) != nullptr; }
// Dereferences without a test, so call it only on a receiver that the binding thunk has already
// passed through `is_stream`.
Stream& stream(const ScriptValue& v) { return *as_stream(v); }

// --- the table members ------------------------------------------------------

void table_member_thunk(NativeCallArgs* a) {
  Stream* s = as_stream(a->self);
  // A script subclass of Stream makes plain instances, so the receiver is checked here before any
  // table function runs.
  if (!s) return raise_wrong_self(a, STREAM);
  StreamMemberFunction f;
  // The bound data holds the member's function pointer, as `bind_table` passed it. It is copied
  // out byte by byte rather than cast in place.
  std::memcpy(&f, a->data, sizeof f);
  // The function receives the converted arguments as an array and reads as many as its own member
  // takes, matching the classes its Shape declared.
  a->result = f(*s, a->args.data());
}

// Each list of parameter classes gets one shared descriptor. The members that share it differ only
// in the function carried as bound data.
template <HostClassRecord*... Params>
struct Shape {
  static constexpr HostClassRecord* const classes[] = {STREAM, Params..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{
      table_member_thunk, classes, uint8_t(sizeof(StreamMemberFunction)), uint8_t(sizeof...(Params)), 0, 0};
};

// The parameter classes of a table member: most take nothing or one Int;
// the exceptions are named.
const NativeMethodDescriptor* shape_of(const StreamMember& m) {
  std::string_view name = m.name;
  // The argument count is tested first, so a named exception below only applies when the member
  // takes arguments.
  if (m.argument_count == 0) return &Shape<>::descriptor;
  if (name == "put_s") return &Shape<STRING>::descriptor;
  if (name == "print" || name == "println") return &Shape<ANY>::descriptor;
  if (name == "pour_all") return &Shape<STREAM>::descriptor;
  if (name == "pour") return &Shape<STREAM, INT>::descriptor;
  // Any name beginning with this prefix takes one Float. For example, "pour" is caught above and
  // gets Stream then Int.
  if (name.starts_with("put_f32")) return &Shape<FLOAT>::descriptor;
  // Every other member with arguments is declared to take one Int, so a new table member with
  // other parameter classes needs its own case above.
  return &Shape<INT>::descriptor;
}

void bind_table(Class* k, std::span<const StreamMember> members) {
  // The descriptor records a pointer to `m.function`, so the table's entries are referenced rather
  // than copied into the binding.
  for (const StreamMember& m : members)
    define_native_function(k, ScriptIdentifier(m.name), undefined_value, 0, shape_of(m), &m.function);
}

// `arguments` is the rest parameter of the varargs binding. `format` has already passed the String
// class check.
void printf_member(const ScriptValue& self, const ScriptValue& format, const ScriptValue& arguments) {
  stream_printf(stream(self), format, arguments);
}

// --- the loop protocol ------------------------------------------------------

IterationResults first_step(const ScriptValue& self) { return stream_block_first(stream(self)); }
// Step's thunk has already checked `is_stream`, and it delivers the results only when no exception
// is pending.
IterationResults next_step(const ScriptValue& self) { return stream_block_next(stream(self)); }
void break_step(const ScriptValue& self) { stream_block_break(stream(self)); }

// --- constructors -----------------------------------------------------------

ScriptValue construct_memory_stream(const ScriptValue&) { return new_memory_stream(); }
// No text (null, undefined or false) makes an empty stream; anything else
// must be a String.
ScriptValue construct_string_stream(const ScriptValue&, const ScriptValue& text) {
  // Null, undefined and false all give an empty stream. Any other value must be a String.
  if (!text.truthy()) return new_string_stream(empty_string);
  if (!text.is_string()) {
    // The error reports position 1, the text argument. The constructor then returns undefined.
    raise_wrong_argument(current_interpreter(), 1, STRING, text);
    return undefined_value;
  }
  return new_string_stream(text);
}
ScriptValue construct_file_stream(const ScriptValue&, const ScriptValue& path, const ScriptValue& mode) {
  return filesystem_open(path, mode);
}
ScriptValue construct_encoder(const ScriptValue&, const ScriptValue& inner) { return new_compress_encoder(inner); }
ScriptValue construct_decoder(const ScriptValue&, const ScriptValue& inner) { return new_compress_decoder(inner); }

// --- filesystem and Entries -------------------------------------------------

ScriptValue open_file(const ScriptValue&, const ScriptValue& path, const ScriptValue& mode) {
  return filesystem_open(path, mode);
}
ScriptValue list_entries(const ScriptValue&, const ScriptValue& path) { return filesystem_entries(path); }
bool is_directory(const ScriptValue&, const ScriptValue& path) { return filesystem_is_directory(path); }

// The cast gives null for any native object that is not a DirectoryEntries, and so does
// `is_entries`.
DirectoryEntries* entries_of(const ScriptValue& v) { return dynamic_cast<DirectoryEntries*>(as_native_object(v)); }
bool is_entries(const ScriptValue& v) { return entries_of(v) != nullptr; }
// Only reached after the Step thunk has checked `is_entries`.
IterationResults next_entry(const ScriptValue& self) { return entries_of(self)->block_next(); }
void stop_entries(const ScriptValue& self) { entries_of(self)->block_break(); }
}  // namespace

void bind_stream_members(Class* k) {
  bind_table(k, stream_members());
  // The format is declared a String, and the surplus arguments go to `printf_member` as its last
  // parameter.
  bind_member_varargs<printf_member, is_stream, STREAM, STRING>(k, "printf");
  bind_step<first_step, is_stream, STREAM>(k, {"block_first"});
  bind_step<next_step, is_stream, STREAM>(k, {"block_next"});
  bind_step<break_step, is_stream, STREAM>(k, {"block_break"});
}

void bind_memory_stream_members(Class* k) { bind_table(k, memory_stream_members()); }
void bind_memory_stream_constructor(Class* k) { bind_member_constructor<construct_memory_stream>(k); }

void bind_string_stream_members(Class* k) { bind_table(k, string_stream_members()); }
// Declared Any so that null and false pass the class check, and `construct_string_stream` decides
// for itself.
void bind_string_stream_constructor(Class* k) { bind_member_constructor<construct_string_stream, ANY>(k); }

void bind_file_stream_constructor(Class* k) { bind_member_constructor<construct_file_stream, STRING, STRING>(k); }
void bind_compress_encoder_constructor(Class* k) { bind_member_constructor<construct_encoder, STREAM>(k); }
void bind_compress_decoder_constructor(Class* k) { bind_member_constructor<construct_decoder, STREAM>(k); }

void bind_filesystem_members(Class* k) {
  // The receiver is not tested and is ignored by each function, so any self is accepted.
  bind_member<open_file, any_self, ANY, STRING, STRING>(k, {"open"});
  bind_member<list_entries, any_self, ANY, STRING>(k, {"entries"});
  bind_member<is_directory, any_self, ANY, STRING>(k, {"is_directory"});
}

void bind_entries_members(Class* k) {
  bind_step<next_entry, is_entries, &class_record_Entries>(k, {"block_next"});
  // `block_break` is bound as an ordinary member of no parameters, whereas `block_next` is a step
  // that delivers several results.
  bind_member<stop_entries, is_entries, &class_record_Entries>(k, {"block_break"});
}

void define_standard_streams() {
  RuntimeRoots& roots = runtime_roots();
  // The three streams are kept in the runtime roots, and the builtin object's members below refer
  // to those same values.
  roots.stdin_stream = new_stdin_stream();
  roots.stdout_stream = new_stdout_stream();
  roots.stderr_stream = new_stderr_stream();
  // `roots.builtin` must already hold the builtin object before this runs.
  Class* builtin = Class::of(roots.builtin);
  builtin->define_member(predefined_identifier(ID_STDIN), roots.stdin_stream);
  builtin->define_member(predefined_identifier(ID_STDOUT), roots.stdout_stream);
  builtin->define_member(predefined_identifier(ID_STDERR), roots.stderr_stream);
}
