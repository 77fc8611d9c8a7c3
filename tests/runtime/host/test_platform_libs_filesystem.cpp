/*
 * Checks `WinFilesystemLib` against a real temporary directory. Tests lay out files by their UTF-8
 * host names with `std::filesystem` and POSIX calls, then reach them through script-style paths:
 * Shift_JIS, backslash-separated and in any case. Listings come back as Shift_JIS names. Open
 * files must keep one position across reads, writes, seeks, size queries and end-of-file peeks.
 * `root_`, `host`, `write_host_file` and `read_host_file` come from `TempDirectoryTest`.
 */
#include "runtime/host/filesystem_lib.h"

#include "host/hyo_spellings.h"
#include "platform_libs_runtime_memory.h"
#include "platform_libs_temp_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <vector>

namespace {

class WinFilesystemLibTest : public TempDirectoryTest {
 protected:
  // The script-side (Shift_JIS, backslash) spelling of a path under root_.
  std::string script_path(const std::string& relative) const { return root_ + "\\" + relative; }

  // Reads names until the handle gives null, then checks that one more call still gives null
  // before closing it.
  std::vector<std::string> list(const std::string& path) {
    std::vector<std::string> names;
    xylo::FilesystemLib::Directory directory = lib.open_directory(path.c_str());
    EXPECT_NE(directory, nullptr);
    while (const char* name = lib.next_directory_entry(directory)) names.emplace_back(name);
    EXPECT_EQ(lib.next_directory_entry(directory), nullptr);  // stays finished
    lib.close_directory(directory);
    return names;
  }

  RuntimeMemory memory_;
  xylo::WinFilesystemLib lib;
};

TEST_F(WinFilesystemLibTest, MissingPathsAreNeitherDirectoriesNorDated) {
  EXPECT_FALSE(lib.is_directory_path(script_path("missing").c_str()));
  EXPECT_EQ(lib.modified_time(script_path("missing").c_str()), 0);
  EXPECT_EQ(lib.open_file(script_path("missing").c_str(), "rb"), nullptr);
}

// Opening a missing path or a plain file still gives a handle, since `list` expects one, but it
// yields no names.
TEST_F(WinFilesystemLibTest, MissingDirectoryListsNothing) {
  EXPECT_EQ(list(script_path("missing")), std::vector<std::string>{});
  write_host_file("plain", "not a directory");
  EXPECT_EQ(list(script_path("plain")), std::vector<std::string>{});
}

// After "." and "..", names sort by unsigned Shift_JIS bytes: "10" comes before "9", digits before
// 'B' (0x42), '_' (0x5F), lowercase and '~' (0x7E), then 0x95 and 0xB1. A trailing backslash, or a
// forward slash with a different case, gives the same listing.
TEST_F(WinFilesystemLibTest, ListingIsDotsThenNamesInByteOrder) {
  std::filesystem::create_directory(host("sub"));
  for (const std::string& name :
       std::vector<std::string>{"b.txt", "B.txt", "a", "_x", "~z", "10", "9", hyo_utf8, "\xEF\xBD\xB1"}) {
    write_host_file("sub/" + name, "");
  }
  std::filesystem::create_directory(host("sub/dir"));
  // Names come back in Shift_JIS: 表 (0x95) sorts before half-width ｱ (0xB1).
  const std::vector<std::string> expected = {".", "..",    "10",  "9",  "B.txt",  "_x",
                                             "a", "b.txt", "dir", "~z", hyo_sjis, "\xB1"};
  EXPECT_EQ(list(script_path("sub")), expected);
  EXPECT_EQ(list(script_path("sub\\")), expected);
  EXPECT_EQ(list(root_ + "/SUB"), expected);
}

// After `stop_directory` no more names come, though the handle must still be closed.
TEST_F(WinFilesystemLibTest, StoppedListingYieldsNoMore) {
  write_host_file("one", "");
  xylo::FilesystemLib::Directory directory = lib.open_directory(root_.c_str());
  EXPECT_STREQ(lib.next_directory_entry(directory), ".");
  lib.stop_directory(directory);
  EXPECT_EQ(lib.next_directory_entry(directory), nullptr);
  lib.close_directory(directory);
}

TEST_F(WinFilesystemLibTest, DirectoriesAndTimes) {
  std::filesystem::create_directory(host("folder"));
  write_host_file("folder/file", "x");
  EXPECT_TRUE(lib.is_directory_path(script_path("folder").c_str()));
  EXPECT_TRUE(lib.is_directory_path(script_path("FOLDER").c_str()));
  EXPECT_FALSE(lib.is_directory_path(script_path("folder\\file").c_str()));

  struct Case {
    time_t seconds;
    long microseconds;
    int expected;
  };
  // Microseconds are dropped, and a negative time moves toward zero: -10 s plus 0.5 s is -9.5,
  // reported as -9. 0x100000005 keeps its low 32 bits, 5.
  const Case cases[] = {
      {1234567890, 0, 1234567890},
      {1234567890, 999999, 1234567890},
      {0, 0, 0},
      {-10, 500000, -9},  // counted toward zero, as file times divide
      {-10, 0, -10},
      {0x100000005LL, 0, 5},  // past 2106: the low 32 bits
  };
  for (const auto& c : cases) {
    timeval times[2] = {{c.seconds, c.microseconds}, {c.seconds, c.microseconds}};
    ASSERT_EQ(utimes(host("folder/file").c_str(), times), 0);
    // The lookup spells both components in another case and splits them with a backslash.
    EXPECT_EQ(lib.modified_time(script_path("Folder\\File").c_str()), c.expected) << c.seconds;
  }
}

TEST_F(WinFilesystemLibTest, ShiftJISPathWithBackslashTrailByte) {
  // Directory 表 holding 表.txt, named the way a script would.
  const std::string directory = script_path(hyo_sjis);
  const std::string file = directory + "\\" + hyo_sjis + ".txt";
  // The folder is made under its UTF-8 name. The script reaches it by the Shift_JIS name, whose
  // 0x5C trail byte must not be read as a separator.
  ASSERT_EQ(mkdir(host(hyo_utf8).c_str(), 0700), 0);
  EXPECT_TRUE(lib.is_directory_path(directory.c_str()));

  xylo::FilesystemLib::File out = lib.open_file(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(lib.write_file(out, "table", 5), 5u);
  lib.close_file(out);
  EXPECT_EQ(read_host_file(hyo_utf8 + "/" + hyo_utf8 + ".txt"), "table");

  xylo::FilesystemLib::File in = lib.open_file(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(lib.read_file(in, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "table");
  lib.close_file(in);

  EXPECT_EQ(list(directory), (std::vector<std::string>{".", "..", hyo_sjis + ".txt"}));
}

TEST_F(WinFilesystemLibTest, OpensThroughCaseInsensitiveFallback) {
  std::filesystem::create_directory(host("Save"));
  write_host_file("Save/Slot1.DAT", "old");
  // Even a write mode, which could create a new file, first resolves against the names already
  // there.
  xylo::FilesystemLib::File file = lib.open_file(script_path("save\\slot1.dat").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  lib.write_file(file, "new", 3);
  lib.close_file(file);
  // The existing file was rewritten; no second file appeared beside it.
  EXPECT_EQ(read_host_file("Save/Slot1.DAT"), "new");
  EXPECT_EQ(list(script_path("Save")), (std::vector<std::string>{".", "..", "Slot1.DAT"}));
}

TEST_F(WinFilesystemLibTest, PositionSizeAndEnd) {
  write_host_file("data", "0123456789");
  xylo::FilesystemLib::File file = lib.open_file(script_path("data").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(lib.file_size(file), 10);
  // Taking the size here and peeking for the end below must both restore the position.
  EXPECT_EQ(lib.tell_file(file), 0);  // measuring does not move
  EXPECT_FALSE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.tell_file(file), 0);  // nor does peeking

  lib.seek_file(file, 7);
  EXPECT_EQ(lib.tell_file(file), 7);
  EXPECT_EQ(lib.file_size(file), 10);
  EXPECT_EQ(lib.tell_file(file), 7);
  char buffer[8] = {};
  EXPECT_FALSE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.read_file(file, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  // Reading the last 3 bytes reaches the end; the seek to 2 below clears it again.
  EXPECT_TRUE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.tell_file(file), 10);

  lib.seek_file(file, 2);
  EXPECT_FALSE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.read_file(file, buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '2');
  lib.close_file(file);
}

TEST_F(WinFilesystemLibTest, UpdateModeSwitchesBetweenReadingAndWriting) {
  write_host_file("update", "abcdefgh");
  xylo::FilesystemLib::File file = lib.open_file(script_path("update").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  char buffer[4] = {};
  // Traced: "abcdefgh" becomes "abXYefgh" at position 4; reading "ef" leaves 6; writing 'Z' after
  // the peek lands at 6, giving position 7.
  EXPECT_EQ(lib.read_file(file, buffer, 2), 2u);  // "ab"
  EXPECT_EQ(lib.write_file(file, "XY", 2), 2u);   // over "cd"
  EXPECT_EQ(lib.read_file(file, buffer, 2), 2u);  // "ef"
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_FALSE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.write_file(file, "Z", 1), 1u);  // over "g", right after a peek
  EXPECT_EQ(lib.tell_file(file), 7);
  // The host sees the written bytes only after the flush.
  lib.flush_file(file);
  EXPECT_EQ(read_host_file("update"), "abXYefZh");
  lib.seek_file(file, 0);
  EXPECT_EQ(lib.read_file(file, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abXY");
  lib.close_file(file);
}

TEST_F(WinFilesystemLibTest, WritesGrowTheFileAndFlushMakesThemVisible) {
  xylo::FilesystemLib::File file = lib.open_file(script_path("grow").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(lib.file_size(file), 0);
  EXPECT_TRUE(lib.at_end_of_file(file));
  EXPECT_EQ(lib.write_file(file, "\x95\x5C\n", 3), 3u);
  // The size already counts the unflushed write, though the host file shows it only after the
  // flush.
  EXPECT_EQ(lib.file_size(file), 3);
  EXPECT_EQ(lib.tell_file(file), 3);
  lib.flush_file(file);
  EXPECT_EQ(read_host_file("grow"), "\x95\x5C\n");
  lib.close_file(file);
}

}  // namespace
