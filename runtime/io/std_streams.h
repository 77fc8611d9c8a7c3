// The process's standard streams, through the standard-stream library. They
// have no position or size; standard input knows its end only once a read
// gives nothing.
#pragma once
#include "runtime/host/std_stream_lib.h"
#include "runtime/io/stream.h"

extern HostClassRecord class_record_StdinStream;
extern HostClassRecord class_record_StdoutStream;
extern HostClassRecord class_record_StderrStream;

class StdinStream : public Stream {
 public:
  StdinStream();
  std::size_t read(void* bytes, std::size_t n) override;
  void release_resources() override;

 private:
  xylo::StdStreamLib::Handle handle_;
  bool closed_ = false;
};

// Standard output and standard error differ only in the library operations
// they use.
class StdOutputStream : public Stream {
 public:
  enum Which { OUTPUT, ERROR };
  explicit StdOutputStream(Which which);
  std::size_t write(const void* bytes, std::size_t n) override;
  void release_resources() override;

 private:
  Which which_;
  xylo::StdStreamLib::Handle handle_;
  bool closed_ = false;
};

// Each opens its handle; the runtime makes one of each at start-up.
ScriptValue new_stdin_stream();
ScriptValue new_stdout_stream();
ScriptValue new_stderr_stream();
