/*
 * Implements the process's standard streams on top of the runtime's standard-stream library. Each
 * object opens its handle in its constructor and passes each read or write to the matching library
 * call. `release_resources` closes the handle, and the `closed_` flag makes any later call do
 * nothing. Standard output and standard error share one class, which picks its open, write and
 * close calls by `which_`.
 */
#include "runtime/io/std_streams.h"

#include "runtime/core/runtime.h"

HostClassRecord class_record_StdinStream;
HostClassRecord class_record_StdoutStream;
HostClassRecord class_record_StderrStream;

namespace {
constexpr OpsTable stdin_ops = native_object_ops<StdinStream>(&class_record_StdinStream);
// Output and error share the StdOutputStream ops but use separate class records, so scripts see
// two classes.
constexpr OpsTable stdout_ops = native_object_ops<StdOutputStream>(&class_record_StdoutStream);
constexpr OpsTable stderr_ops = native_object_ops<StdOutputStream>(&class_record_StderrStream);
xylo::StdStreamLib& std_lib() { return *runtime().std_stream; }
}  // namespace

StdinStream::StdinStream() : handle_(std_lib().open_stdin()) {}

// A request for no bytes returns 0 without calling the library.
std::size_t StdinStream::read(void* bytes, std::size_t n) { return n ? std_lib().read_stdin(handle_, bytes, n) : 0; }

// Closing happens once, when the object goes; the handle may be null (a
// library without standard streams gives none) and is closed all the same.
void StdinStream::release_resources() {
  if (closed_) return;
  std_lib().close_stdin(handle_);
  closed_ = true;
}

StdOutputStream::StdOutputStream(Which which)
    : which_(which), handle_(which == OUTPUT ? std_lib().open_stdout() : std_lib().open_stderr()) {}

std::size_t StdOutputStream::write(const void* bytes, std::size_t n) {
  // An empty write returns at once without calling the library.
  if (n == 0) return 0;
  return which_ == OUTPUT ? std_lib().write_stdout(handle_, bytes, n) : std_lib().write_stderr(handle_, bytes, n);
}

void StdOutputStream::release_resources() {
  // The flag is set only after the close call, so the handle is closed once even if the object is
  // released again.
  if (closed_) return;
  if (which_ == OUTPUT)
    std_lib().close_stdout(handle_);
  else
    std_lib().close_stderr(handle_);
  closed_ = true;
}

ScriptValue new_stdin_stream() { return make_native_object<StdinStream>(stdin_ops, class_record_StdinStream); }
ScriptValue new_stdout_stream() {
  return make_native_object<StdOutputStream>(stdout_ops, class_record_StdoutStream, StdOutputStream::OUTPUT);
}
ScriptValue new_stderr_stream() {
  return make_native_object<StdOutputStream>(stderr_ops, class_record_StderrStream, StdOutputStream::ERROR);
}
