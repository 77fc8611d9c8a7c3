/*
 * Adapts LzssEncoder and LzssDecoder to script streams. Each filter owns a State allocated with
 * runtime_new that is both the coder's sink or source and the holder of the inner stream value.
 * The coder keeps a reference to its State, so the State must stay at one address. Writes go
 * encoder, put, inner write; reads go decoder, take, inner read. Once released, the State is
 * deleted and the pointer nulled, after which the methods give zero or the end.
 */
#include "runtime/io/lzss_streams.h"

#include "runtime/io/lzss_decoder.h"
#include "runtime/io/lzss_encoder.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_CompressEncoder;
HostClassRecord class_record_CompressDecoder;

namespace {
constexpr OpsTable encoder_ops = native_object_ops<CompressEncoder>(&class_record_CompressEncoder);
constexpr OpsTable decoder_ops = native_object_ops<CompressDecoder>(&class_record_CompressDecoder);
}  // namespace

// --- encoder ------------------------------------------------------------------

struct CompressEncoder::State final : lzss::ByteSink {
  // inner is declared before encoder, so it is set before the encoder binds to this State as its
  // sink.
  explicit State(const ScriptValue& inner_stream) : inner(inner_stream), encoder(*this) {}
  void put(const uint8_t* bytes, std::size_t count) override {
    // When inner no longer holds a stream, finished groups are dropped.
    if (Stream* stream = as_stream(inner)) stream->write(bytes, count);
  }
  ScriptValue inner;
  LzssEncoder encoder;
};

CompressEncoder::CompressEncoder(const ScriptValue& inner) : state_(runtime_new<State>(inner)) {}

std::size_t CompressEncoder::write(const void* bytes, std::size_t n) {
  if (!state_) return 0;
  state_->encoder.write(static_cast<const uint8_t*>(bytes), n);
  // Returns n however much reached the inner stream, since the encoder holds bytes until a group
  // is full.
  return n;
}

void CompressEncoder::close() {
  if (!state_) return;
  // finish must come before the release, or the last partial group never reaches the inner stream.
  state_->encoder.finish();
  release_resources();
}

void CompressEncoder::release_resources() {
  runtime_delete(state_);
  state_ = nullptr;
}

void CompressEncoder::visit_values(int delta) {
  Stream::visit_values(delta);
  // The inner stream is reported to the collector only while the State exists.
  if (state_) gc_visit_value(delta, state_->inner);
}

// --- decoder ------------------------------------------------------------------

struct CompressDecoder::State final : lzss::ByteSource {
  explicit State(const ScriptValue& inner_stream) : inner(inner_stream), decoder(*this) {}
  std::size_t take(uint8_t* bytes, std::size_t count) override {
    Stream* stream = as_stream(inner);
    // A zero from here ends the decoder for good.
    return stream ? stream->read(bytes, count) : 0;
  }
  ScriptValue inner;
  LzssDecoder decoder;
};

CompressDecoder::CompressDecoder(const ScriptValue& inner) : state_(runtime_new<State>(inner)) {}

std::size_t CompressDecoder::read(void* bytes, std::size_t n) {
  return state_ ? state_->decoder.read(static_cast<uint8_t*>(bytes), n) : 0;
}

// ended() turns true only after the last decoded byte has been given out.
bool CompressDecoder::eos() { return !state_ || state_->decoder.ended() || Stream::eos(); }

void CompressDecoder::release_resources() {
  runtime_delete(state_);
  state_ = nullptr;
}

void CompressDecoder::visit_values(int delta) {
  Stream::visit_values(delta);
  if (state_) gc_visit_value(delta, state_->inner);
}

ScriptValue new_compress_encoder(const ScriptValue& inner) {
  return make_native_object<CompressEncoder>(encoder_ops, class_record_CompressEncoder, inner);
}

ScriptValue new_compress_decoder(const ScriptValue& inner) {
  return make_native_object<CompressDecoder>(decoder_ops, class_record_CompressDecoder, inner);
}
