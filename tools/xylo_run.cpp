// xylo-run: runs one Xylo script file the way the game's script host will,
// for development and for the language tests. Exit status 0 when the script
// compiled and ran without an exception, 1 when it did not, 2 on bad usage.
#include <cstdio>
#include <cstring>

#include "compiler/compiler_install.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/code/compile_interface.h"
#include "runtime/code/compiler_hook.h"
#include "runtime/vm/exception_object.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/vm/interpreter.h"
#include "runtime/host/platform_setting.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/host/std_stream_lib.h"
#include "runtime/io/stream.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_map.h"

namespace {
struct Options {
  bool utf8 = false;
  const char* file = nullptr;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--utf8") == 0 && !options.file)
      options.utf8 = true;
    else if (!options.file && argv[i][0] != '-')
      options.file = argv[i];
    else
      return false;
  }
  return options.file != nullptr;
}

// Standard output is flushed first, so the error follows what the script
// printed before it failed.
void report_pending_exception() {
  Interpreter* in = current_interpreter();
  ScriptValue failure = in->take_exception();
  in->clear_exception();
  RuntimeRoots& roots = runtime_roots();
  if (Stream* out = as_stream(roots.stdout_stream)) out->flush();
  Stream* err = as_stream(roots.stderr_stream);
  if (!err) return;
  ScriptValue text = exception_text(failure);
  err->write_text_of(text);
  std::string_view bytes = text.is_string() ? string_view_of(text) : std::string_view();
  if (bytes.empty() || bytes.back() != '\n') err->write("\n", 1);
  err->flush();
}

// The unit runs with no arguments; its top level is the whole script.
bool run_file(const char* file) {
  ScriptValue code = compile_file(ScriptString::make(file));
  if (!code.truthy()) {
    if (!current_interpreter()->exception_pending()) return false;
    report_pending_exception();
    return false;
  }
  Interpreter* in = begin_call();
  invoke_value(code, in);
  in->result_at(0);
  if (!in->exception_pending()) return true;
  report_pending_exception();
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr, "usage: xylo-run [--utf8] FILE\n");
    return 2;
  }
  // Scripts and their texts are Shift_JIS, as in the game, unless asked.
  xylo::SJISChCodeLib sjis;
  xylo::WinFilesystemLib files;
  xylo::CStdioStdStreamLib standard_streams;
  PlatformSetting setting;
  setting.ch_code_lib = options.utf8 ? static_cast<xylo::ChCodeLib*>(&default_char_code_lib()) : &sjis;
  setting.filesystem_lib = &files;
  setting.std_stream_lib = &standard_streams;

  start_runtime(setting);
  bind_error_messages();
  install_compiler();
  bool ok = run_file(options.file);
  if (Stream* out = as_stream(runtime_roots().stdout_stream)) out->flush();
  install_compiler_hook({});
  stop_runtime();
  std::fflush(stdout);
  return ok ? 0 : 1;
}
