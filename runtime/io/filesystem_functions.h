// The members of `filesystem`: opening files as streams, listing
// directories and testing for them, through the file-system library.
#pragma once
#include "runtime/object/embedded_native.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/iteration/iteration_results.h"

extern HostClassRecord class_record_Filesystem;
extern HostClassRecord class_record_Entries;

// A new FileStream; one that could not open reads nothing and is at its end.
ScriptValue filesystem_open(const ScriptValue& path, const ScriptValue& mode);
// A new Entries iterator over the directory's names, unfiltered ("." and
// ".." come through when the library lists them).
ScriptValue filesystem_entries(const ScriptValue& path);
bool filesystem_is_directory(const ScriptValue& path);

// The iterator behind `entries`.
class DirectoryEntries : public NativeObject {
 public:
  explicit DirectoryEntries(const char* path);
  // (the iterator, the next name), or (null, null) at the end.
  IterationResults block_next();
  // Ends the listing early.
  void block_break();
  void release_resources() override;

 private:
  xylo::FilesystemLib::Directory directory_;
};
