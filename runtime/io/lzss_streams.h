// CompressEncoder and CompressDecoder: stream filters over an inner stream.
// The encoder is written to and writes compressed groups to its inner
// stream; the decoder is read from and reads compressed items from its inner
// stream. Each keeps its coder state (and the inner stream alive) until it
// is closed or destroyed.
#pragma once
#include "runtime/io/stream.h"

extern HostClassRecord class_record_CompressEncoder;
extern HostClassRecord class_record_CompressDecoder;

class CompressEncoder : public Stream {
 public:
  explicit CompressEncoder(const ScriptValue& inner);
  // Returns n; 0 once closed.
  std::size_t write(const void* bytes, std::size_t n) override;
  // Writes out everything pending, then lets go of the inner stream.
  void close() override;
  // Without close, pending items are lost.
  void release_resources() override;
  void visit_values(int delta) override;

 private:
  struct State;
  State* state_;
};

class CompressDecoder : public Stream {
 public:
  explicit CompressDecoder(const ScriptValue& inner);
  // Fewer than n bytes only at the end of the compressed data.
  std::size_t read(void* bytes, std::size_t n) override;
  void close() override { release_resources(); }
  // True once every byte of the compressed data has been read.
  bool eos() override;
  void release_resources() override;
  void visit_values(int delta) override;

 private:
  struct State;
  State* state_;
};

ScriptValue new_compress_encoder(const ScriptValue& inner);
ScriptValue new_compress_decoder(const ScriptValue& inner);
