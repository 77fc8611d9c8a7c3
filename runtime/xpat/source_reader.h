// Source text for the compiler: a String or a Stream wrapped in the
// character reader (a StreamExecutor) the parser consumes.
#pragma once
#include "runtime/core/value.h"

// The stream a compile source stands for: a String is put in a new
// StringStream, a Stream is itself; null for anything else.
ScriptValue source_stream(const ScriptValue& source);

// A StreamExecutor over the stream, named `name`, after skipping a UTF-8
// byte-order mark at the stream's position.
ScriptValue make_source_reader(const ScriptValue& stream, const ScriptValue& name);
