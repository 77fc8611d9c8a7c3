// The script runtime's file library resolves paths through the process's
// path service (platform/files/path.h): these are the cases scripts rely on.
#include "platform/files/path.h"
#include "platform/files/sjis.h"

#include "host/hyo_spellings.h"
#include "platform_libs_temp_directory.h"
#include "tests/folder_opens.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

namespace {

namespace pv = pitvane::platform;

TEST(HostPath, BackslashesBecomeSlashesOutsideTwoByteCharacters) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\\b\\c.txt", "a/b/c.txt"},
      {"a/b", "a/b"},
      {"\\\\", "//"},
      {hyo_sjis + "\\x", hyo_sjis + "/x"},
      {"\\" + hyo_sjis + hyo_sjis, "/" + hyo_sjis + hyo_sjis},
      {"\x81\\\\", "\x81\\/"},                                  // lead byte, 0x5C trail, then a separator
      {"\xB1\\x", "\xB1/x"},                                    // half-width kana is one byte
      {"a\x81", "a\x81"},                                       // lone lead byte at the end
      {std::string("\x81\0\\", 3), std::string("\x81\0/", 3)},  // a lead byte never eats a NUL
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pv::toNativePath(c.in), pv::sjisNameToUtf8(c.out)) << testing::PrintToString(c.in);
  }
}

TEST(HostPath, ConvertsCodePage932AndBack) {
  struct Case {
    std::string sjis, utf8;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"}, {hyo_sjis, hyo_utf8}, {"\x82\xA0", "\xE3\x81\x82"},  // あ
      {"\xB1", "\xEF\xBD\xB1"},                                                        // half-width ｱ
      {"a\\~", "a\\~"},  // code page 932 keeps ASCII as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pv::sjisNameToUtf8(c.sjis), c.utf8) << testing::PrintToString(c.sjis);
    EXPECT_EQ(pv::utf8NameToSjis(c.utf8), c.sjis) << testing::PrintToString(c.utf8);
  }
}

TEST(HostPath, UnconvertibleBytesAreKept) {
  // 0xA0 is no character in code page 932; the emoji has no code there.
  EXPECT_EQ(pv::sjisNameToUtf8("a\xA0" + hyo_sjis), "a\xA0" + hyo_utf8);
  EXPECT_EQ(pv::utf8NameToSjis("\xF0\x9F\x98\x80" + hyo_utf8), "\xF0\x9F\x98\x80" + hyo_sjis);
}

class HostPathOnDisk : public TempDirectoryTest {
 protected:
  // Dates the folder's last change long before now, as for any folder not
  // just written: only then may an index of its names be kept. Each call
  // without a time takes one no earlier call took, so a folder of an earlier
  // test (the indexes live as long as the process) is never taken for it.
  void settle(const std::string& relative, std::time_t when = 0) const {
    static std::time_t unused = 1000000000;
    if (when == 0) when = unused += 1000;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host(relative).c_str(), times, 0), 0) << relative;
  }
};

TEST_F(HostPathOnDisk, MatchesEachComponentIgnoringCase) {
  std::filesystem::create_directories(host("Data/Maps"));
  write_host_file("Data/Maps/Stage1.MAP", "x");
  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {"Data/Maps/Stage1.MAP", "Data/Maps/Stage1.MAP"},
      {"data\\maps\\stage1.map", "Data/Maps/Stage1.MAP"},
      {"DATA/MAPS/STAGE1.map", "Data/Maps/Stage1.MAP"},
      {"data/maps/new.map", "Data/Maps/new.map"},  // a name to create keeps its own case
      {"data/missing/Stage1.MAP", "Data/missing/Stage1.MAP"},
      {"data//maps/", "Data//Maps/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pv::hostPath(root_ + "/" + c.asked), host(c.found)) << c.asked;
  }
}

TEST_F(HostPathOnDisk, PrefersAnExactMatchAndOtherwiseTheSmallestName) {
  write_host_file("readme", "lower");
  write_host_file("README", "upper");
  write_host_file("ReadMe", "mixed");
  EXPECT_EQ(pv::hostPath(host("ReadMe")), host("ReadMe"));
  EXPECT_EQ(pv::hostPath(host("readME")), host("README"));
}

TEST_F(HostPathOnDisk, CaseFoldingLeavesMultiByteNamesAlone) {
  // A Shift_JIS trail byte can be an ASCII letter (full-width B is 0x82
  // 0x61, an "a"), so case is folded on the UTF-8 host names only.
  write_host_file("\xEF\xBC\xA2", "full-width B");
  EXPECT_EQ(pv::hostPath(root_ + "/\x82\x61"), host("\xEF\xBC\xA2"));
  EXPECT_EQ(pv::hostPath(root_ + "/\x82\x41"), root_ + "/\x82\x41");
}

// Names that are missing or differ in case are looked up in an index of
// their folder, read once while the folder stays unchanged (a script asking
// for many absent files reads no folder per name); the smallest match still
// wins, and a change to the folder is seen at once.
TEST_F(HostPathOnDisk, MissingAndMiscasedNamesReadTheirFolderOnce) {
  std::filesystem::create_directories(host("Data/SE"));
  write_host_file("Data/SE/hit.wav", "");
  write_host_file("Data/SE/Hit.wav", "");
  for (const char* folder : {"Data/SE", "Data", ""}) settle(folder);
  pitvane::test::FolderOpens root_opens(root_), data_opens(host("Data")), opens(host("Data/SE"));
  for (int i = 0; i < 100; ++i) {
    const std::string missing = "missing" + std::to_string(i) + ".wav";
    EXPECT_EQ(pv::hostPath(root_ + "\\data\\se\\" + missing), host("Data/SE/" + missing));
    EXPECT_EQ(pv::hostPath(root_ + "/Data/SE/" + missing), host("Data/SE/" + missing));
    EXPECT_EQ(pv::hostPath(root_ + "\\DATA\\se\\HIT.WAV"), host("Data/SE/Hit.wav"));
    root_opens.count();
    data_opens.count();
    opens.count();
  }
  EXPECT_LE(root_opens.count(), 1);
  EXPECT_LE(data_opens.count(), 1);
  EXPECT_LE(opens.count(), 1);

  write_host_file("Data/SE/New.wav", "");
  EXPECT_EQ(pv::hostPath(root_ + "/data/se/NEW.WAV"), host("Data/SE/New.wav"));
  settle("Data/SE");
  EXPECT_EQ(pv::hostPath(root_ + "/data/se/HIT.WAV"), host("Data/SE/Hit.wav"));
  std::filesystem::remove(host("Data/SE/Hit.wav"));
  EXPECT_EQ(pv::hostPath(root_ + "/data/se/HIT.WAV"), host("Data/SE/hit.wav"));
  write_host_file("Data/SE/HIT.wav", "");
  EXPECT_EQ(pv::hostPath(root_ + "/data/se/hit.WAV"), host("Data/SE/HIT.wav"));
}

// The indexes kept are those of the folders looked up most recently, so
// their memory stays in proportion to a bounded number of folders: the
// oldest is read again once more folders than the bound were looked up.
TEST_F(HostPathOnDisk, IndexesAreKeptForTheFoldersLookedUpLast) {
  const std::size_t folders = pv::kMaxIndexedFolders + 1;
  for (std::size_t i = 0; i < folders; ++i) {
    const std::string folder = "d" + std::to_string(i);
    std::filesystem::create_directory(host(folder));
    write_host_file(folder + "/Name", "");
    settle(folder);
  }
  const std::string last = "d" + std::to_string(folders - 1);
  pitvane::test::FolderOpens first_opens(host("d0")), last_opens(host(last));
  auto look_up = [&](const std::string& folder, const std::string& name) {
    EXPECT_EQ(pv::hostPath(host(folder + "/" + name)), host(folder + "/Name"));
    first_opens.count();
    last_opens.count();
  };
  for (std::size_t i = 0; i < folders; ++i) look_up("d" + std::to_string(i), "NAME");
  look_up(last, "name");
  EXPECT_EQ(last_opens.count(), 1);
  look_up("d0", "name");
  EXPECT_EQ(first_opens.count(), 2);
}

}  // namespace
