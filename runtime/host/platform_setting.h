// The five library objects the host hands to the runtime at start-up. None is
// owned: each must outlive the runtime.
#pragma once
#include "runtime/host/allocator_lib.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/host/filesystem_lib.h"
#include "runtime/host/std_stream_lib.h"
#include "runtime/host/thread_lib.h"

struct PlatformSetting {
  // Starts with the built-in defaults: a host with one thread, no files,
  // no standard streams and UTF-8 style character lengths.
  PlatformSetting();

  DefaultAllocatorLib* allocator_lib;
  xylo::ChCodeLib* ch_code_lib;
  xylo::ThreadLib* thread_lib;
  xylo::StdStreamLib* std_stream_lib;
  xylo::FilesystemLib* filesystem_lib;
};

// The built-in default objects. They hold no state and exist for the whole
// process, usable even from other static initialisers.
DefaultCharCodeLib& default_char_code_lib();
xylo::ThreadLib& default_thread_lib();
xylo::StdStreamLib& default_std_stream_lib();
xylo::FilesystemLib& default_filesystem_lib();
