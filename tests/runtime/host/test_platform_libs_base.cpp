// The interface classes on their own: a host with one thread, no files and
// no standard streams.
#include "runtime/host/platform_setting.h"

#include <gtest/gtest.h>

namespace {

// Comparing each field of a default `PlatformSetting` with the accessor's address needs every
// accessor to return one object on every call.
TEST(PlatformSetting, DefaultsAreTheBuiltInObjects) {
  PlatformSetting setting;
  EXPECT_EQ(setting.allocator_lib, &default_allocator_lib());
  EXPECT_EQ(setting.ch_code_lib, &default_char_code_lib());
  EXPECT_EQ(setting.thread_lib, &default_thread_lib());
  EXPECT_EQ(setting.std_stream_lib, &default_std_stream_lib());
  EXPECT_EQ(setting.filesystem_lib, &default_filesystem_lib());
  // The default character library counts UTF-8 style lengths.
  EXPECT_EQ(setting.ch_code_lib->lead_byte_length(0xE3), 3);
}

// Bumps the int behind its argument and returns 42, so the test can see both that the function ran
// and that `spawn_thread` hands back its result.
int record_argument(void* argument) {
  *static_cast<int*>(argument) += 1;
  return 42;
}

TEST(BaseThreadLib, SpawnRunsTheFunctionAtOnce) {
  xylo::ThreadLib& lib = default_thread_lib();
  int calls = 0;
  xylo::ThreadLib::Thread thread = lib.create_thread();
  EXPECT_EQ(thread, nullptr);
  EXPECT_EQ(lib.spawn_thread(thread, record_argument, &calls), 42);
  EXPECT_EQ(calls, 1);
  // Neither waiting nor destroying runs the function again: `calls` stays at 1.
  lib.wait_for_thread(thread);
  lib.destroy_thread(thread);
  EXPECT_EQ(calls, 1);
}

// The handles are null, yet acquiring twice and waiting on an unset event both return, so the base
// keeps no lock or event state.
TEST(BaseThreadLib, LocksAndEventsAreNoOps) {
  xylo::ThreadLib& lib = default_thread_lib();
  xylo::ThreadLib::Mutex mutex = lib.create_mutex();
  EXPECT_EQ(mutex, nullptr);
  lib.acquire_mutex(mutex);
  lib.acquire_mutex(mutex);
  lib.release_mutex(mutex);
  lib.release_mutex(mutex);
  lib.destroy_mutex(mutex);
  xylo::ThreadLib::Event event = lib.create_event();
  EXPECT_EQ(event, nullptr);
  // Would block forever if the base tried to wait.
  lib.wait_for_event(event);
  lib.set_event(event);
  lib.destroy_event(event);
  // A sleep of about 31 years returns at once.
  lib.sleep_seconds(1.0e9f);
  lib.yield_thread();
}

TEST(BaseStdStreamLib, WritesNothingAndReadsNothing) {
  xylo::StdStreamLib& lib = default_std_stream_lib();
  // The buffer is pre-filled so a read of 0 bytes can also be shown to leave it untouched.
  char buffer[4] = {'x', 'y', 'z', 'w'};
  xylo::StdStreamLib::Handle in = lib.open_stdin();
  xylo::StdStreamLib::Handle out = lib.open_stdout();
  xylo::StdStreamLib::Handle err = lib.open_stderr();
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(lib.write_stdout(out, "hello", 5), 0u);
  EXPECT_EQ(lib.write_stderr(err, "hello", 5), 0u);
  EXPECT_EQ(lib.read_stdin(in, buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], 'x');
  lib.close_stdin(in);
  lib.close_stdout(out);
  lib.close_stderr(err);
}

// Every call on the null file and directory handles returns an empty answer: zero counts, sizes
// and positions, end of file true and no entry.
TEST(BaseFilesystemLib, HasNoFiles) {
  xylo::FilesystemLib& lib = default_filesystem_lib();
  EXPECT_FALSE(lib.is_directory_path("."));
  EXPECT_EQ(lib.modified_time("."), 0);
  xylo::FilesystemLib::File file = lib.open_file("anything", "rb");
  EXPECT_EQ(file, nullptr);
  char buffer[4];
  EXPECT_EQ(lib.read_file(file, buffer, sizeof buffer), 0u);
  EXPECT_EQ(lib.write_file(file, "ab", 2), 0u);
  EXPECT_TRUE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.file_size(file), 0);
  EXPECT_EQ(lib.tell_file(file), 0);
  lib.close_file(file);
  xylo::FilesystemLib::Directory directory = lib.open_directory(".");
  EXPECT_EQ(directory, nullptr);
  EXPECT_EQ(lib.next_directory_entry(directory), nullptr);
  lib.close_directory(directory);
}

}  // namespace
