/*
 * Base StdStreamLib methods describe a host without standard streams: each open returns a null
 * handle, closing does nothing, and reads and writes report zero bytes. CStdioStdStreamLib
 * overrides only reading and writing, passing bytes straight to the process's C streams, so with
 * it callers still get null handles yet data moves.
 */
#include "runtime/host/std_stream_lib.h"

#include <cstdio>

namespace xylo {

StdStreamLib::~StdStreamLib() = default;
StdStreamLib::Handle StdStreamLib::open_stdin() { return nullptr; }
void StdStreamLib::close_stdin(Handle) {}
std::size_t StdStreamLib::read_stdin(Handle, void*, std::size_t) { return 0; }
StdStreamLib::Handle StdStreamLib::open_stdout() { return nullptr; }
void StdStreamLib::close_stdout(Handle) {}
std::size_t StdStreamLib::write_stdout(Handle, const void*, std::size_t) { return 0; }
StdStreamLib::Handle StdStreamLib::open_stderr() { return nullptr; }
void StdStreamLib::close_stderr(Handle) {}
std::size_t StdStreamLib::write_stderr(Handle, const void*, std::size_t) { return 0; }

// fread returns fewer than `size` bytes at end of input or on error, and 0 when nothing was read.
std::size_t CStdioStdStreamLib::read_stdin(Handle, void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, stdin);
}

std::size_t CStdioStdStreamLib::write_stdout(Handle, const void* buffer, std::size_t size) {
  return std::fwrite(buffer, 1, size, stdout);
}

std::size_t CStdioStdStreamLib::write_stderr(Handle, const void* buffer, std::size_t size) {
  return std::fwrite(buffer, 1, size, stderr);
}

}  // namespace xylo
