#include "runtime/code/code_packing.h"

#include "runtime/vm/interpreter.h"
#include "runtime/io/lzss_encoder.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/value_serializer.h"

namespace {
struct VectorSink : lzss::ByteSink {
  std::vector<uint8_t>& out;
  explicit VectorSink(std::vector<uint8_t>& out) : out(out) {}
  void put(const uint8_t* bytes, std::size_t count) override { out.insert(out.end(), bytes, bytes + count); }
};
}  // namespace

// The whole unit is serialised first and compressed in one go: the encoder
// gives the same bytes however its input is split, so nothing is gained by
// streaming, and the serialiser's failure is known before any output.
std::vector<uint8_t> pack_code_unit(const ScriptValue& code) {
  ScriptValue stream = new_memory_stream();
  MemoryStream* memory = as_memory_stream(stream);
  serialize_value(*memory, code);
  std::vector<uint8_t> packed;
  Interpreter* in = current_interpreter();
  if (in && in->exception_pending()) return packed;
  VectorSink sink(packed);
  LzssEncoder encoder(sink);
  encoder.write(memory->bytes(), static_cast<std::size_t>(memory->stream_size()));
  encoder.finish();
  return packed;
}
