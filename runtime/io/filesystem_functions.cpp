/*
 * Implements the filesystem members by turning script strings into bytes with StringBytes and
 * passing them to the library. filesystem_entries makes a DirectoryEntries, whose constructor
 * opens the directory. block_next yields names until the library gives none, block_break stops the
 * listing, and release_resources stops it, closes it and nulls the handle.
 */
#include "runtime/io/filesystem_functions.h"

#include "runtime/io/file_stream.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"

HostClassRecord class_record_Filesystem;
HostClassRecord class_record_Entries;

namespace {
constexpr OpsTable entries_ops = native_object_ops<DirectoryEntries>(&class_record_Entries);
xylo::FilesystemLib& files() { return *runtime().filesystem; }
}  // namespace

ScriptValue filesystem_open(const ScriptValue& path, const ScriptValue& mode) {
  StringBytes path_bytes(path);
  StringBytes mode_bytes(mode);
  // path_bytes lives until the return, so its data stays valid through the open.
  return new_file_stream(path_bytes.data(), mode_bytes.view());
}

ScriptValue filesystem_entries(const ScriptValue& path) {
  StringBytes path_bytes(path);
  return make_native_object<DirectoryEntries>(entries_ops, class_record_Entries, path_bytes.data());
}

bool filesystem_is_directory(const ScriptValue& path) {
  StringBytes path_bytes(path);
  return files().is_directory_path(path_bytes.data());
}

// A null handle here makes block_next report the end at once.
DirectoryEntries::DirectoryEntries(const char* path) : directory_(files().open_directory(path)) {}

IterationResults DirectoryEntries::block_next() {
  const char* name = directory_ ? files().next_directory_entry(directory_) : nullptr;
  if (!name) return IterationResults(null_value, null_value);
  // The pair is the iterator itself and the name copied into a new script string.
  return IterationResults(value(), ScriptString::make(name));
}

void DirectoryEntries::block_break() {
  // Stopping leaves the handle open; only release_resources closes it.
  if (directory_) files().stop_directory(directory_);
}

void DirectoryEntries::release_resources() {
  if (!directory_) return;
  files().stop_directory(directory_);
  files().close_directory(directory_);
  // Nulling the handle makes a second release do nothing.
  directory_ = nullptr;
}
