// FileStream: a stream over a file of the file-system library. A stream whose
// file could not be opened, or was closed, reads and writes nothing, has
// size 0 and is at its end; nothing is raised. Positions are 64-bit.
#pragma once
#include <string>
#include <string_view>

#include "runtime/host/filesystem_lib.h"
#include "runtime/io/stream.h"

extern HostClassRecord class_record_FileStream;

class FileStream : public Stream {
 public:
  FileStream() = default;

  // Closes the current file first; the mode is built by file_open_mode.
  void open(const char* path, std::string_view mode);
  bool is_open() const { return file_ != nullptr; }

  // Sized from what is left of the file, so a whole file is read at once.
  ScriptValue get_s_all() override;
  std::size_t write(const void* bytes, std::size_t n) override;
  std::size_t read(void* bytes, std::size_t n) override;
  int64_t tell() override;
  void seek(int64_t position) override;
  int64_t available() override { return stream_size() - tell(); }
  void close() override;
  void flush() override;
  int64_t stream_size() override;
  bool eos() override;

  void release_resources() override { close(); }

 private:
  xylo::FilesystemLib::File file_ = nullptr;
};

// The mode handed to the library: every letter but "t" in order, and "b"
// added when there was no "t" ("r" -> "rb", "w+" -> "w+b", "rt" -> "r").
std::string file_open_mode(std::string_view mode);

// A value holding a new FileStream on `path` (what `filesystem.open` gives).
ScriptValue new_file_stream(const char* path, std::string_view mode);
