// A started runtime with a real file system, a recording standard-stream
// library and a scratch directory, plus helpers for calling stream members
// by their script names.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/host/ch_code_lib.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/vm/interpreter.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/core/runtime.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/host/std_stream_lib.h"
#include "runtime/io/stream_members.h"
#include "runtime/text/string_value.h"

// Standard streams in memory: input comes from `input`, output is kept.
class RecordingStdStreams : public xylo::StdStreamLib {
 public:
  // input_at is the read cursor into input; read_stdin moves it forward and never moves it back.
  std::string input;
  std::size_t input_at = 0;
  std::string output, error;
  // Counts every close of stdin, stdout and stderr together, because the three handles are all
  // this object.
  int closed = 0;

  Handle open_stdin() override { return this; }
  Handle open_stdout() override { return this; }
  Handle open_stderr() override { return this; }
  void close_stdin(Handle) override { ++closed; }
  void close_stdout(Handle) override { ++closed; }
  void close_stderr(Handle) override { ++closed; }
  // Gives at most the bytes left, returning 0 once input is used up. For example, with input
  // "abc", input_at 1 and size 10, n is 2 and input_at becomes 3.
  std::size_t read_stdin(Handle, void* buffer, std::size_t size) override {
    std::size_t n = std::min(size, input.size() - input_at);
    input.copy(static_cast<char*>(buffer), n, input_at);
    input_at += n;
    return n;
  }
  // Always takes the whole buffer and reports all of it as written.
  std::size_t write_stdout(Handle, const void* buffer, std::size_t size) override {
    output.append(static_cast<const char*>(buffer), size);
    return size;
  }
  std::size_t write_stderr(Handle, const void* buffer, std::size_t size) override {
    error.append(static_cast<const char*>(buffer), size);
    return size;
  }
};

class StreamTest : public testing::Test {
 protected:
  // The scratch directory is made before the runtime starts. If mkdtemp fails, the ASSERT returns
  // from SetUp before the runtime is started.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pitvane-streams-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    PlatformSetting setting;
    setting.filesystem_lib = &files_;
    setting.std_stream_lib = &std_streams_;
    start_runtime(setting);
  }
  void TearDown() override {
    // The runtime is stopped before the directory is removed; errors from the removal are ignored.
    stop_runtime();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string path(const std::string& name) const { return root_ + "/" + name; }

  // Points the runtime at the fixture's own sjis_, which lives as long as the test.
  void use_shift_jis() { runtime().ch_code = &sjis_; }

  static Stream& stream(const ScriptValue& value) { return *as_stream(value); }
  static std::string text(const ScriptValue& value) { return std::string(string_view_of(value)); }
  static ScriptValue str(const std::string& s) { return ScriptString::make(s); }

  // Seeks back to 0 after writing, so the first read sees the bytes from the start.
  static ScriptValue memory_with(const std::string& bytes) {
    ScriptValue value = new_memory_stream();
    stream(value).write(bytes.data(), bytes.size());
    stream(value).seek(0);
    return value;
  }
  static std::string contents(const ScriptValue& memory) { return text(as_memory_stream(memory)->to_s()); }

  // Calls the script member `name`: from `own` (a class's own members),
  // else from those of every stream.
  static ScriptValue call(Stream& self, const char* name, std::vector<ScriptValue> args = {},
                          std::span<const StreamMember> own = {}) {
    // own is searched before the members every stream shares, so a class's own member wins over a
    // shared member of the same name. A wrong argument count is reported but the call still goes
    // ahead. An unknown name records a failure and gives null_value.
    for (auto list : {own, stream_members()}) {
      for (const StreamMember& member : list) {
        if (std::string_view(member.name) != name) continue;
        EXPECT_EQ(member.argument_count, static_cast<int>(args.size())) << name;
        return member.function(self, args.data());
      }
    }
    ADD_FAILURE() << "no member " << name;
    return null_value;
  }

  static std::string pending_key() {
    Interpreter* i = current_interpreter();
    return i && i->exception_pending() ? i->pending_error_key : std::string();
  }
  static void clear_pending() { current_interpreter()->clear_exception(); }

  // The runtime is given the addresses of files_ and std_streams_, so they must outlive it;
  // TearDown stops the runtime while they still exist.
  xylo::WinFilesystemLib files_;
  RecordingStdStreams std_streams_;
  xylo::SJISChCodeLib sjis_;
  std::string root_;
};
