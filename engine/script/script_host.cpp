// Starting the runtime and loading scripts. Paths are Shift_JIS, relative to
// the working directory (the game folder) or absolute.
#include "engine/script/script_host.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <vector>

#include "compiler/compiler_install.h"
#include "engine/process_exit.h"
#include "engine/script/compile_error_wait.h"
#include "engine/script/script_calls.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/files/path.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/host/platform_setting.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/host/std_stream_lib.h"
#include "runtime/host/thread_lib.h"
#include "runtime/code/code.h"
#include "runtime/code/compile_interface.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/object/full_collection.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_map.h"
#include "runtime/vm/interpreter.h"

struct CScriptHost::Libraries {
  xylo::CStdioStdStreamLib standardStreams;
  xylo::WinThreadLib threads;
  xylo::WinFilesystemLib files;
  xylo::SJISChCodeLib characterCodes;
};

CScriptHost& CScriptHost::instance() {
  static CScriptHost host;
  return host;
}

// The runtime lives as long as the process: scripts may still run from the
// destructors of singletons created after the host.
CScriptHost::CScriptHost() : libraries_(std::make_unique<Libraries>()) {
  PlatformSetting setting;
  setting.std_stream_lib = &libraries_->standardStreams;
  setting.thread_lib = &libraries_->threads;
  setting.filesystem_lib = &libraries_->files;
  setting.ch_code_lib = &libraries_->characterCodes;
  start_runtime(setting);
  bind_error_messages();
  install_compiler();
}

// The library objects stay allocated: the runtime still points at them, and
// the process is about to end anyway.
CScriptHost::~CScriptHost() {
  scriptCode_.reset();
  (void)libraries_.release();
}

namespace {

constexpr char kNotCompiledCode[] = "damaged: it cannot be read as compiled code";

// Whether the file system reports anything at the path; a status error or
// "not found" send the load to the file layer instead.
bool existsOnDisk(const std::string& path) {
  auto resolved = pitvane::platform::resolveSjisPath(path);
  if (!resolved) return false;
  boost::system::error_code error;
  auto status = boost::filesystem::status(*resolved, error);
  return !error && status.type() != boost::filesystem::file_not_found &&
         status.type() != boost::filesystem::status_error;
}

bool isDirectory(const std::string& path) {
  auto resolved = pitvane::platform::resolveSjisPath(path);
  boost::system::error_code error;
  return resolved && boost::filesystem::is_directory(*resolved, error);
}

// An exception still pending when a load begins was raised before it (by
// the top level of the script loaded last, or a compile error in a file read
// through the platform's files): it is reported as every pending script
// error is, so that the load sees only its own errors.
void reportEarlierError() { pitvane::engine::printPendingException(); }

// A script that cannot run is named in one line on standard error, after
// what scripts printed. One the game cannot do without ends the program
// there: it has nothing to run, and would only report the missing scene
// every frame.
void sayCannotRun(const std::string& path, const std::string& problem, CScriptHost::Need need) {
  if (need == CScriptHost::Need::required) pitvane::engine::endWithDataError(path, problem);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
}

// Runs a unit's top level; its result is dropped, an exception stays pending.
void runTopLevel(const ScriptValue& code) {
  Interpreter* in = begin_call();
  invoke_value(code, in);
  in->result_at(0);
}

}  // namespace

void CScriptHost::load(const std::string& path, Need need) {
  if (existsOnDisk(path))
    compileSource(path, need);
  else
    loadCompiled(path, need);
}

// Only a compile error is worth waiting for: the user can fix it. Anything
// else (a directory named like a script, an unreadable file) cannot be
// retried into working, so it is reported and the load gives null. A
// directory opens and reads as empty text, so it is refused before compiling.
void CScriptHost::compileSource(const std::string& path, Need need) {
  reportEarlierError();
  if (isDirectory(path)) {
    scriptCode_.reset();
    return sayCannotRun(path, "a directory, not a script", need);
  }
  ScriptValue name = ScriptString::make(path);
  pitvane::engine::CompileErrorWait fixWait(path);
  scriptCode_ = compile_file(name);
  for (;;) {
    ScriptValue failure = current_interpreter()->take_exception();
    current_interpreter()->clear_exception();
    if (!failure.truthy()) break;
    pitvane::engine::printExceptionToStandardError(failure);
    if (!pitvane::engine::isCompileError(failure)) {
      scriptCode_.reset();
      if (need == Need::required) sayCannotRun(path, kNotCompiledCode, need);
      return;
    }
    fixWait.waitForFix(failure);
    scriptCode_.reset();
    full_gc();
    scriptCode_ = compile_file(name);
  }
  if (Code* code = Code::of(scriptCode_)) {
    code->redefine = 1;
    runTopLevel(scriptCode_);
  }
}

// A file the platform does not know is no script, and the load does nothing
// (unless the game needs it). One it knows but cannot read whole (damaged,
// an archive entry whose data is not what the archive claims, larger than
// any file is read) is a data error: half a script must never be compiled
// as if it were the whole one.
void CScriptHost::loadCompiled(const std::string& path, Need need) {
  reportEarlierError();
  namespace platform = pitvane::platform;
  if (platform::fileSize(path.c_str()) < 0) {
    if (need == Need::required) sayCannotRun(path, "missing: it is neither on disk nor in a data archive", need);
    return;
  }
  auto bytes = platform::readWholeFile(path.c_str());
  if (!bytes) pitvane::engine::endWithDataError(path, platform::lastError());
  static_assert(platform::kMaxWholeFileBytes <= UINT32_MAX, "a whole file fits a pointer stream");
  auto compileBytes = [&](const ScriptValue& sourceName) {
    return compile_value(new_pointer_stream(bytes->data(), static_cast<uint32_t>(bytes->size())), sourceName);
  };
  scriptCode_ = compileBytes(empty_string);
  // The unit has the empty source name, so its error names no file: a line
  // does, for a source that does not compile and for a serialised unit that
  // cannot be read (damaged or cut short). The error itself stays pending,
  // reported as any is. A file found here cannot be fixed while the program
  // waits, so one the game needs ends it, with the compiler's entries on
  // standard error as for a file on disk: compiled again under its name,
  // they say file and line.
  if (Interpreter* in = current_interpreter(); in->exception_pending()) {
    const bool compileError = pitvane::engine::isCompileError(in->pending_exception);
    if (need == Need::required) {
      ScriptValue failure = in->take_exception();
      in->clear_exception();
      if (compileError) {
        scriptCode_ = compileBytes(ScriptString::make(path));
        failure = in->take_exception();
        in->clear_exception();
      }
      if (failure.truthy()) pitvane::engine::printExceptionToStandardError(failure);
    }
    sayCannotRun(path, compileError ? "does not compile" : kNotCompiledCode, need);
  }
  runTopLevel(scriptCode_);
}
