// Where the script-made executors take their values from: the characters of
// a Stream, and the values of any iterable through the block protocol.
#pragma once
#include "runtime/xpat/xpat_executor.h"

// Characters drawn from a stream as the matcher asks for them; the stream is
// held as a value, so the collector sees it through the executor.
class StreamCharSource : public CharSource {
 public:
  explicit StreamCharSource(const ScriptValue& stream) : stream_(stream) {}
  int32_t read_chars(ScriptValue* slots, int32_t room) override;
  void visit(int delta) override { gc_visit_value(delta, stream_); }
  void release() override { stream_.reset(); }

 private:
  ScriptValue stream_;
};

// `block_first` on the iterable, then `block_next` on each iterator it
// hands back; the source becomes the iterator so nothing is restarted.
class ScriptIteration : public ValueIteration {
 public:
  explicit ScriptIteration(const ScriptValue& iterable) : source_(iterable) {}
  bool step(bool first, ScriptValue& out) override;
  void visit(int delta) override { gc_visit_value(delta, source_); }
  void release() override { source_.reset(); }

 private:
  ScriptValue source_;
};
