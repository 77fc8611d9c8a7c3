// The parts of the runtime block that start-up builds on top of memory and
// the intern table: the namespaces every runtime has, the text map, the
// standard streams and the global mutex. Start-up (runtime/bind) fills them;
// every part reads them here.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

namespace xylo {
class ThreadLib;
}  // namespace xylo

// The global mutex of the thread that started the runtime: taken at start-up
// and held for the whole run.
struct ThreadSpace {
  uint32_t state = 0;
  ScriptValue mutex;
  bool held = false;
  xylo::ThreadLib* thread_lib = nullptr;
};

struct RuntimeRoots {
  ThreadSpace thread_space;
  ScriptValue builtin;
  ScriptValue global;
  ScriptValue lib;
  ScriptValue text_map;
  ScriptValue stdin_stream;
  ScriptValue stdout_stream;
  ScriptValue stderr_stream;
};

RuntimeRoots& runtime_roots();
RuntimeRoots* runtime_roots_or_null();

// Makes empty roots in runtime memory, for start-up to fill.
RuntimeRoots& open_runtime_roots();
// Frees the roots; runtime_roots_or_null() is null again afterwards.
void close_runtime_roots();
