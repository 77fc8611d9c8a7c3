#include "runtime/host/filesystem_lib.h"

#include "platform/files/path.h"
#include "platform/files/sjis.h"
#include "runtime/core/memory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace xylo {

// ---- Base: a host without files ----

FilesystemLib::~FilesystemLib() = default;
bool FilesystemLib::is_directory_path(const char*) { return false; }
int FilesystemLib::modified_time(const char*) { return 0; }
FilesystemLib::File FilesystemLib::open_file(const char*, const char*) { return nullptr; }
void FilesystemLib::close_file(File) {}
std::size_t FilesystemLib::read_file(File, void*, std::size_t) { return 0; }
std::size_t FilesystemLib::write_file(File, const void*, std::size_t) { return 0; }
void FilesystemLib::seek_file(File, int) {}
int FilesystemLib::tell_file(File) { return 0; }
bool FilesystemLib::at_end_of_file(File) { return true; }
int FilesystemLib::file_size(File) { return 0; }
void FilesystemLib::flush_file(File) {}
FilesystemLib::Directory FilesystemLib::open_directory(const char*) { return nullptr; }
void FilesystemLib::close_directory(Directory) {}
const char* FilesystemLib::next_directory_entry(Directory) { return nullptr; }
void FilesystemLib::stop_directory(Directory) {}
void FilesystemLib::seek_file_64(File file, std::int64_t position) { seek_file(file, static_cast<int>(position)); }
std::int64_t FilesystemLib::tell_file_64(File file) { return tell_file(file); }
std::int64_t FilesystemLib::file_size_64(File file) { return file_size(file); }

// ---- POSIX implementation ----

namespace {

// C lets an update-mode stream switch between reading and writing only
// through a positioning call, so each file remembers its last direction.
enum class LastAccess { none, reading, writing };

struct FileRecord {
  // Spelled out: clang 14 has no parenthesised aggregate initialisation.
  explicit FileRecord(std::FILE* stream) : stream(stream) {}
  std::FILE* stream;
  LastAccess last = LastAccess::none;
};

struct DirectoryRecord {
  std::vector<std::string> names;
  std::size_t next = 0;
  bool listing = false;
};

FileRecord* file_record(FilesystemLib::File file) { return static_cast<FileRecord*>(file); }

// A zero-length seek is the positioning call C asks for; it also flushes
// pending output.
void turn_to(FileRecord* file, LastAccess access) {
  if (file->last != LastAccess::none && file->last != access) std::fseek(file->stream, 0, SEEK_CUR);
  file->last = access;
}

// Windows counts file times from 1601 in 100 ns steps and divides toward
// zero; stat floors to whole seconds, which differs before 1970 when there is
// a fraction.
int seconds_since_1970(const struct timespec& time) {
  std::int64_t seconds = time.tv_sec;
  if (seconds < 0 && time.tv_nsec > 0) ++seconds;
  return static_cast<int>(static_cast<std::uint32_t>(seconds));
}

// The listing is read whole and sorted so that scripts see the same order on
// every machine; "." and ".." come first as they always did.
std::vector<std::string> sorted_listing(const std::string& path) {
  std::vector<std::string> names;
  DIR* listing = opendir(path.empty() ? "." : path.c_str());
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.push_back(pitvane::platform::utf8NameToSjis(name));
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), {".", ".."});
  return names;
}

}  // namespace

bool WinFilesystemLib::is_directory_path(const char* path) {
  struct stat info;
  if (stat(pitvane::platform::hostPath(path).c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

int WinFilesystemLib::modified_time(const char* path) {
  struct stat info;
  if (stat(pitvane::platform::hostPath(path).c_str(), &info) != 0) return 0;
  return seconds_since_1970(info.st_mtim);
}

FilesystemLib::File WinFilesystemLib::open_file(const char* path, const char* mode) {
  std::FILE* stream = std::fopen(pitvane::platform::hostPath(path).c_str(), mode);
  if (!stream) return nullptr;
  return runtime_new<FileRecord>(stream);
}

void WinFilesystemLib::close_file(File file) {
  if (!file) return;
  std::fclose(file_record(file)->stream);
  runtime_delete(file_record(file));
}

std::size_t WinFilesystemLib::read_file(File file, void* buffer, std::size_t size) {
  turn_to(file_record(file), LastAccess::reading);
  return std::fread(buffer, 1, size, file_record(file)->stream);
}

std::size_t WinFilesystemLib::write_file(File file, const void* buffer, std::size_t size) {
  turn_to(file_record(file), LastAccess::writing);
  return std::fwrite(buffer, 1, size, file_record(file)->stream);
}

void WinFilesystemLib::seek_file(File file, int position) {
  std::fseek(file_record(file)->stream, position, SEEK_SET);
  file_record(file)->last = LastAccess::none;
}

int WinFilesystemLib::tell_file(File file) { return static_cast<int>(std::ftell(file_record(file)->stream)); }

// Peeking is a read, so it counts as one for the switch to writing.
bool WinFilesystemLib::at_end_of_file(File file) {
  FileRecord* record = file_record(file);
  turn_to(record, LastAccess::reading);
  int c = std::fgetc(record->stream);
  if (std::feof(record->stream)) return true;
  std::ungetc(c, record->stream);
  return false;
}

int WinFilesystemLib::file_size(File file) {
  std::FILE* stream = file_record(file)->stream;
  long position = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  long size = std::ftell(stream);
  std::fseek(stream, position, SEEK_SET);
  file_record(file)->last = LastAccess::none;
  return static_cast<int>(size);
}

// Flushing after a read is not defined by C and not needed: nothing is
// pending.
void WinFilesystemLib::flush_file(File file) {
  FileRecord* record = file_record(file);
  if (record->last == LastAccess::reading) return;
  std::fflush(record->stream);
  record->last = LastAccess::none;
}

FilesystemLib::Directory WinFilesystemLib::open_directory(const char* path) {
  auto* record = runtime_new<DirectoryRecord>();
  record->names = sorted_listing(pitvane::platform::hostPath(path));
  record->listing = !record->names.empty();
  return record;
}

void WinFilesystemLib::close_directory(Directory directory) {
  runtime_delete(static_cast<DirectoryRecord*>(directory));
}

const char* WinFilesystemLib::next_directory_entry(Directory directory) {
  auto* record = static_cast<DirectoryRecord*>(directory);
  if (!record->listing) return nullptr;
  if (record->next == record->names.size()) {
    stop_directory(directory);
    return nullptr;
  }
  return record->names[record->next++].c_str();
}

// Drops the names at once; only the record stays until it is closed.
void WinFilesystemLib::stop_directory(Directory directory) {
  auto* record = static_cast<DirectoryRecord*>(directory);
  record->listing = false;
  record->names.clear();
  record->names.shrink_to_fit();
  record->next = 0;
}

void WinFilesystemLib::seek_file_64(File file, std::int64_t position) {
  fseeko(file_record(file)->stream, static_cast<off_t>(position), SEEK_SET);
  file_record(file)->last = LastAccess::none;
}

std::int64_t WinFilesystemLib::tell_file_64(File file) { return ftello(file_record(file)->stream); }

std::int64_t WinFilesystemLib::file_size_64(File file) {
  std::FILE* stream = file_record(file)->stream;
  off_t position = ftello(stream);
  fseeko(stream, 0, SEEK_END);
  off_t size = ftello(stream);
  fseeko(stream, position, SEEK_SET);
  file_record(file)->last = LastAccess::none;
  return size;
}

}  // namespace xylo
