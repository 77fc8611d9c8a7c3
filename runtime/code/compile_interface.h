// Turning source text and serialised code into runnable Code units: the
// functions behind `builtin`'s compile, compile_file, eval_compile, open,
// require_source and require, the loaders of code kept in memory, and the
// lookup of `lib` that loads a missing member from a script file.
//
// Each returns a Code value or null; a failure leaves its error pending on
// the current interpreter unless said otherwise.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

struct ObjectHeader;

// A String or a Stream. Input that starts with "xylo" is a serialised code
// unit (anything else serialised gives null); other input is compiled. Any
// other kind of source gives null with nothing pending.
ScriptValue compile_value(const ScriptValue& source, const ScriptValue& name);
// Compiles the text of a stream (a UTF-8 byte-order mark skipped), then runs
// a full collection.
ScriptValue compile_source_stream(const ScriptValue& stream, const ScriptValue& name);
// One expression, named "<eval>"; no collection afterwards.
ScriptValue eval_compile_value(const ScriptValue& source);
// The file at `path`, named by the path; the file is closed afterwards.
ScriptValue compile_file(const ScriptValue& path);
// A new FileStream, or null with "XRE1032" pending when there is no file.
ScriptValue open_file_stream(const ScriptValue& path, const char* mode);

// "%s.xyloc" deserialised, else "%s.xylo" compiled. Only a CompileError is
// left pending, so a missing module is null with nothing pending.
ScriptValue require_source(const ScriptValue& module_name);
// The module run with no arguments: its first result, undefined for none.
ScriptValue require_module(const ScriptValue& module_name);

// LZSS-compressed serialised code in memory.
ScriptValue load_compiled_from_memory(const void* bytes, uint32_t size);
// Loads and runs such code; false when reading or running it raised, with
// the error left pending.
bool load_builtin_script(const void* bytes, uint32_t size);

// The member lookup of AutoLoader objects (`lib`): the class lookup, then
// the module named by the key under each load path.
const ScriptValue* autoloader_find_member(ObjectHeader* object, const ScriptValue& primary,
                                          const ScriptValue& secondary, bool inherited, uint32_t* accessibility,
                                          bool* no_cache);
