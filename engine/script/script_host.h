// The game's side of the script runtime: it starts the runtime with the
// game's platform libraries and error texts, loads script files (compiled
// from disk with a retry loop on compile errors, or read through the
// platform's file layer, which also reaches the data archives), and keeps the
// code value of the last load that found its file so callers can read the
// members the script defined.
//
// Invariant: the runtime keeps pointers to the four library objects for its
// whole life, and it is never shut down; the host is created first and
// destroyed last, so they outlive every script call.
#pragma once
#include <memory>
#include <string>

#include "runtime/core/value.h"

class CScriptHost {
 public:
  static CScriptHost& instance();
  ~CScriptHost();

  // Whether the game can go on without the script: a script it cannot do
  // without (the first scene) that is missing or cannot run ends the
  // program with status 1 and one line naming it on standard error.
  enum class Need { optional, required };

  // Compiles `path` from disk when the file system reports anything there
  // (a directory included), else reads it through the platform's file layer.
  // Each load first reports (on standard output) an exception left pending
  // from before it, so that a load only ever takes its own errors.
  void load(const std::string& path, Need need = Need::optional);
  // Compiles the file on disk, retrying while it has compile errors, then
  // runs its top level (an exception it raises stays pending).
  void compileSource(const std::string& path, Need need = Need::optional);
  // Reads the file through the file layer (disk or archive), compiles or
  // deserialises it and runs it. A file that does not compile or cannot be
  // read as compiled code is named on standard error and its error stays
  // pending; a missing file changes nothing.
  void loadCompiled(const std::string& path, Need need = Need::optional);

  // A counted copy of the last loaded code value (null before any).
  ScriptValue result() const { return scriptCode_; }
  // Drops the code value (a scene change does, before its full collection).
  void releaseResult() { scriptCode_.reset(); }

 private:
  CScriptHost();
  struct Libraries;
  std::unique_ptr<Libraries> libraries_;
  ScriptValue scriptCode_;
};
