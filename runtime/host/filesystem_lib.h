// The file-system library behind FileStream and the filesystem object. The
// base class is a host without files. WinFilesystemLib keeps its historical
// name and runs on stdio, stat and opendir; it takes Shift_JIS paths (with
// "\" or "/") and gives Shift_JIS names. Its paths go through the process's
// one path service (platform/files/path.h), as the engine's loaders do, so a
// name finds the same file by either road.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xylo {

class FilesystemLib {
 public:
  // Opaque pointer-sized handles; null means none or failure.
  using File = void*;
  using Directory = void*;

  virtual ~FilesystemLib();
  virtual bool is_directory_path(const char* path);
  // Whole seconds since 1970-01-01 UTC, truncated to 32 bits; 0 if missing.
  virtual int modified_time(const char* path);
  // The mode is a C fopen mode and is passed through unchanged.
  virtual File open_file(const char* path, const char* mode);
  virtual void close_file(File file);
  virtual std::size_t read_file(File file, void* buffer, std::size_t size);
  virtual std::size_t write_file(File file, const void* buffer, std::size_t size);
  virtual void seek_file(File file, int position);
  virtual int tell_file(File file);
  virtual bool at_end_of_file(File file);
  virtual int file_size(File file);
  virtual void flush_file(File file);
  // A directory that cannot be listed still opens; it yields no names.
  virtual Directory open_directory(const char* path);
  virtual void close_directory(Directory directory);
  // ".", "..", then the other names sorted bytewise; null at the end. The
  // text stays valid until the next call on the same directory.
  virtual const char* next_directory_entry(Directory directory);
  // Ends the listing early; the directory must still be closed.
  virtual void stop_directory(Directory directory);
  // 64-bit positions for FileStream; a library without them keeps the
  // 32-bit operations, to which these forward.
  virtual void seek_file_64(File file, std::int64_t position);
  virtual std::int64_t tell_file_64(File file);
  virtual std::int64_t file_size_64(File file);
};

class WinFilesystemLib : public FilesystemLib {
 public:
  bool is_directory_path(const char* path) override;
  int modified_time(const char* path) override;
  File open_file(const char* path, const char* mode) override;
  void close_file(File file) override;
  std::size_t read_file(File file, void* buffer, std::size_t size) override;
  std::size_t write_file(File file, const void* buffer, std::size_t size) override;
  void seek_file(File file, int position) override;
  int tell_file(File file) override;
  bool at_end_of_file(File file) override;
  int file_size(File file) override;
  void flush_file(File file) override;
  Directory open_directory(const char* path) override;
  void close_directory(Directory directory) override;
  const char* next_directory_entry(Directory directory) override;
  void stop_directory(Directory directory) override;
  void seek_file_64(File file, std::int64_t position) override;
  std::int64_t tell_file_64(File file) override;
  std::int64_t file_size_64(File file) override;
};

}  // namespace xylo
