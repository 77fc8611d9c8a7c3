/*
 * Wraps a file handle of the runtime's file-system library as a script stream. Each operation
 * checks the handle first, so a stream whose open failed or that was closed does nothing and
 * reports zero. new_file_stream builds the native object, then opens it, and open closes any
 * earlier file before asking the library with a mode from file_open_mode.
 */
#include "runtime/io/file_stream.h"

#include "runtime/core/runtime.h"

HostClassRecord class_record_FileStream;

namespace {
constexpr OpsTable file_stream_ops = native_object_ops<FileStream>(&class_record_FileStream);
xylo::FilesystemLib& files() { return *runtime().filesystem; }
}  // namespace

std::string file_open_mode(std::string_view mode) {
  std::string result;
  bool text = false;
  // Every "t" is dropped wherever it stands, so "tw" gives "w".
  for (char c : mode) {
    if (c == 't')
      text = true;
    else
      result += c;
  }
  if (!text) result += 'b';
  return result;
}

void FileStream::open(const char* path, std::string_view mode) {
  // Reopening therefore never leaves the previous handle open.
  close();
  file_ = files().open_file(path, file_open_mode(mode).c_str());
}

ScriptValue FileStream::get_s_all() {
  // The remaining size is size minus position: 100 bytes at position 40 leave 60, and a negative
  // result, past the end, reads nothing.
  int64_t left = file_ ? available() : 0;
  return read_rest(left > 0 ? static_cast<std::size_t>(left) : 0);
}

std::size_t FileStream::write(const void* bytes, std::size_t n) {
  // A zero count skips the library call.
  return file_ && n ? files().write_file(file_, bytes, n) : 0;
}

std::size_t FileStream::read(void* bytes, std::size_t n) { return file_ && n ? files().read_file(file_, bytes, n) : 0; }

int64_t FileStream::tell() { return file_ ? files().tell_file_64(file_) : 0; }

// After a seek there may be data again where a read found none.
void FileStream::seek(int64_t position) {
  if (!file_) return;
  files().seek_file_64(file_, position);
  forget_read_end();
}

void FileStream::close() {
  if (!file_) return;
  files().close_file(file_);
  // Nulling the handle makes a second close, and release_resources after close, do nothing.
  file_ = nullptr;
}

void FileStream::flush() {
  if (file_) files().flush_file(file_);
}

int64_t FileStream::stream_size() { return file_ ? files().file_size_64(file_) : 0; }

// A file open only for writing never shows the end-of-file mark; a read that
// gave nothing counts as the end too.
bool FileStream::eos() { return !file_ || Stream::eos() || files().at_end_of_file(file_); }

ScriptValue new_file_stream(const char* path, std::string_view mode) {
  ScriptValue value = make_native_object<FileStream>(file_stream_ops, class_record_FileStream);
  // The value is returned whether or not the open succeeded.
  static_cast<FileStream*>(as_native_object(value))->open(path, mode);
  return value;
}
