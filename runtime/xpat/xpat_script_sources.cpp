/*
 * Adapts a Stream and the script iteration protocol to the executor's source interfaces.
 */
#include "runtime/xpat/xpat_script_sources.h"

#include "runtime/iteration/for_each.h"
#include "runtime/io/stream.h"

int32_t StreamCharSource::read_chars(ScriptValue* slots, int32_t room) {
  Stream* stream = as_stream(stream_);
  return stream ? stream->read_chars(slots, room) : 0;
}

bool ScriptIteration::step(bool first, ScriptValue& out) {
  if (!source_.truthy()) return false;
  ScriptValue results[2];
  // results[0] is the next iterator, which replaces the source, and results[1] is the value. A
  // falsy iterator ends the iteration.
  send_iteration_step(source_, first, results, 2);
  source_ = results[0];
  if (!source_.truthy()) return false;
  out = results[1];
  return true;
}
