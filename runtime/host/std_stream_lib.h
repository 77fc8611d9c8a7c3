// The standard-stream library behind the script objects stdin, stdout and
// stderr. The base class is a host without standard streams; the C stdio
// library passes bytes through unchanged (Shift_JIS text stays Shift_JIS).
#pragma once
#include <cstddef>

namespace xylo {

class StdStreamLib {
 public:
  // Opaque pointer-sized handle; null means none.
  using Handle = void*;

  virtual ~StdStreamLib();
  virtual Handle open_stdin();
  virtual void close_stdin(Handle handle);
  virtual std::size_t read_stdin(Handle handle, void* buffer, std::size_t size);
  virtual Handle open_stdout();
  virtual void close_stdout(Handle handle);
  virtual std::size_t write_stdout(Handle handle, const void* buffer, std::size_t size);
  virtual Handle open_stderr();
  virtual void close_stderr(Handle handle);
  virtual std::size_t write_stderr(Handle handle, const void* buffer, std::size_t size);
};

// Always uses the process's own C streams; the handles are not looked at.
class CStdioStdStreamLib : public StdStreamLib {
 public:
  std::size_t read_stdin(Handle handle, void* buffer, std::size_t size) override;
  std::size_t write_stdout(Handle handle, const void* buffer, std::size_t size) override;
  std::size_t write_stderr(Handle handle, const void* buffer, std::size_t size) override;
};

}  // namespace xylo
