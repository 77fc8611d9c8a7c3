#include "runtime/xpat/source_reader.h"

#include "runtime/io/stream.h"
#include "runtime/io/string_stream.h"
#include "runtime/xpat/xpat_executor.h"

namespace {
// Characters drawn from a stream as the parser asks for them; the stream is
// held as a value, so the collector sees it through the executor.
class StreamCharSource : public CharSource {
 public:
  explicit StreamCharSource(const ScriptValue& stream) : stream_(stream) {}
  int32_t read_chars(ScriptValue* slots, int32_t room) override {
    Stream* stream = as_stream(stream_);
    return stream ? stream->read_chars(slots, room) : 0;
  }
  void visit(int delta) override { gc_visit_value(delta, stream_); }
  void release() override { stream_.reset(); }

 private:
  ScriptValue stream_;
};
}  // namespace

ScriptValue source_stream(const ScriptValue& source) {
  if (source.is_string()) return new_string_stream(source);
  return as_stream(source) ? source : ScriptValue();
}

ScriptValue make_source_reader(const ScriptValue& stream, const ScriptValue& name) {
  Stream* s = as_stream(stream);
  if (!s) return ScriptValue();
  skip_utf8_bom(*s);
  return StreamExecutor::make(new StreamCharSource(stream), name);
}
