// Member and constructor binders of the builtin classes: `Builtin`, `Math`
// and the value classes, containers, strings, functions and arguments,
// classes, text, exceptions and debugging, streams and the file system. The builtin-class table calls
// them lazily, one class at a time. Ranges and iteration (range_bindings.h)
// and patterns (xpat_bindings.h) list theirs beside this.
#pragma once
#include "runtime/object/class.h"

// The namespace `builtin` and `Math`.
void bind_builtin_members(Class* builtin);
void bind_math_members(Class* math);

// What every value answers through Any, and the number conversions.
void bind_any_members(Class* any);
void bind_int_members(Class* klass);
void bind_float_members(Class* klass);

// Containers.
void bind_array_members(Class* klass);
void bind_array_constructor(Class* klass);
void bind_array_iter_members(Class* klass);
void bind_values_members(Class* klass);
void bind_map_members(Class* klass);
void bind_map_constructor(Class* klass);
void bind_set_members(Class* klass);
void bind_set_constructor(Class* klass);
void bind_map_iter_members(Class* klass);

// Strings and text.
void bind_string_members(Class* klass);
void bind_text_members(Class* klass);
void bind_text_constructor(Class* klass);

// Functions, fibers, code and arguments.
void bind_fiber_members(Class* klass);
void bind_code_members(Class* klass);
void bind_arguments_members(Class* klass);
void bind_arguments_constructor(Class* klass);
void bind_arguments_iter_members(Class* klass);

// Classes and scopes.
void bind_frame_members(Class* klass);
void bind_class_members(Class* klass);
void bind_members_iter_members(Class* klass);
void bind_inherited_classes_iter_members(Class* klass);
void bind_autoloader_members(Class* klass);

// Exceptions (every error class inherits Exception's) and debugging.
void bind_exception_members(Class* klass);
void bind_exception_constructor(Class* klass);
void bind_debug_members(Class* klass);
void bind_hook_info_members(Class* klass);

// Streams and the file system.
void bind_stream_members(Class* klass);
void bind_memory_stream_members(Class* klass);
void bind_memory_stream_constructor(Class* klass);
void bind_string_stream_members(Class* klass);
void bind_string_stream_constructor(Class* klass);
void bind_file_stream_constructor(Class* klass);
void bind_compress_encoder_constructor(Class* klass);
void bind_compress_decoder_constructor(Class* klass);
void bind_stream_serial_members(Class* klass);
void bind_filesystem_members(Class* klass);
void bind_entries_members(Class* klass);

// The standard stream objects: made once at start-up, kept in the runtime
// roots and named "stdin", "stdout" and "stderr" in `builtin`.
void define_standard_streams();
