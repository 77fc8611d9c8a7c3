#include "runtime/host/platform_setting.h"

namespace {
// Constant-initialised: they hold only their dispatch pointer, so they are
// ready before any dynamic initialiser runs.
constinit DefaultCharCodeLib char_code_lib;
constinit xylo::ThreadLib thread_lib;
constinit xylo::StdStreamLib std_stream_lib;
constinit xylo::FilesystemLib filesystem_lib;
}  // namespace

DefaultCharCodeLib& default_char_code_lib() { return char_code_lib; }
xylo::ThreadLib& default_thread_lib() { return thread_lib; }
xylo::StdStreamLib& default_std_stream_lib() { return std_stream_lib; }
xylo::FilesystemLib& default_filesystem_lib() { return filesystem_lib; }

PlatformSetting::PlatformSetting()
    : allocator_lib(&default_allocator_lib()),
      ch_code_lib(&default_char_code_lib()),
      thread_lib(&default_thread_lib()),
      std_stream_lib(&default_std_stream_lib()),
      filesystem_lib(&default_filesystem_lib()) {}
