// The script members of the stream classes as native functions, named as
// scripts call them. The binding layer turns each entry into a member of its
// class; arguments arrive already checked (Int, Float, String or Stream as
// the member asks).
#pragma once
#include <span>

#include "runtime/iteration/iteration_results.h"
#include "runtime/io/stream.h"

using StreamMemberFunction = ScriptValue (*)(Stream& self, const ScriptValue* args);

struct StreamMember {
  const char* name;
  int argument_count;
  StreamMemberFunction function;
};

// Members of every stream class (`Stream`).
std::span<const StreamMember> stream_members();
// Members `MemoryStream` adds.
std::span<const StreamMember> memory_stream_members();
// Members `StringStream` adds.
std::span<const StreamMember> string_stream_members();

// The block-iteration protocol: a loop over a stream runs once, with the
// stream, and closes it afterwards, also when left early.
IterationResults stream_block_first(Stream& self);
IterationResults stream_block_next(Stream& self);
void stream_block_break(Stream& self);

// `printf`: the format string called with the arguments (an Arguments),
// its text written to the stream. The builtin function writes to the
// standard output through the same path.
void stream_printf(Stream& self, const ScriptValue& format, const ScriptValue& arguments);

// Positions and sizes reach scripts as the low 32 bits of the 64-bit value.
ScriptValue stream_offset_value(int64_t offset);
