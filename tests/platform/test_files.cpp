// The file layer over plain files and data archives.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/files/archive.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/files/path.h"
#include "tests/folder_opens.h"

namespace pv = pitvane::platform;
using pvtest::ScratchDir;
using pvtest::toBytes;

namespace {

// The system's path lookups (a status, a folder's listing) made since the
// program started: this program is linked with the two calls wrapped
// (tests/platform/CMakeLists.txt), so that a test sees what a lookup costs
// without the file layer counting anything.
uint64_t systemLookups = 0;

}  // namespace

extern "C" {
int __real_stat(const char* path, struct stat* status);
DIR* __real_opendir(const char* path);

int __wrap_stat(const char* path, struct stat* status) {
  ++systemLookups;
  return __real_stat(path, status);
}

DIR* __wrap_opendir(const char* path) {
  ++systemLookups;
  return __real_opendir(path);
}
}

namespace {

std::vector<std::string> readLines(const std::string& path, int bufferSize = 256) {
  int h = pv::fileOpen(path.c_str());
  EXPECT_GT(h, 0) << path;
  std::vector<std::string> lines;
  std::vector<char> buffer(bufferSize);
  while (pv::fileAtEnd(h) == 0) {
    int n = pv::fileReadLine(buffer.data(), bufferSize, h);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.data())));
    lines.emplace_back(buffer.data());
  }
  EXPECT_EQ(pv::fileReadLine(buffer.data(), bufferSize, h), -1);
  EXPECT_EQ(pv::fileClose(h), 0);
  return lines;
}

}  // namespace

TEST(FileLines, LineEndsAndOverlongLines) {
  ScratchDir dir;
  std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"lf", "a,b\nsecond\n", {"a,b", "second"}},
      {"crlf", "a,b\r\nsecond\r\n", {"a,b", "second"}},
      {"no final end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\n\nx\n", {"", "", "x"}},
      {"lone cr is text", "a\rb\n", {"a\rb"}},
      {"empty file", "", {}},
      {"overlong cut, rest skipped", longLine + "\r\nnext\n", {std::string(255, 'x'), "next"}},
  };
  for (const Case& c : cases) {
    std::string path = dir.write(std::string("lines/") + c.name + ".txt", c.text);
    EXPECT_EQ(readLines(path), c.lines) << c.name;
  }
}

TEST(FileLines, ShortBufferTruncates) {
  ScratchDir dir;
  std::string path = dir.write("short.txt", "abcdefgh\nij\n");
  EXPECT_EQ(readLines(path, 4), (std::vector<std::string>{"abc", "ij"}));
}

TEST(Files, SizeReadTellAndBadHandles) {
  ScratchDir dir;
  std::string path = dir.write("data/blob.bin", std::string("0123456789"));
  EXPECT_EQ(pv::fileSize(path.c_str()), 10);
  EXPECT_EQ(pv::fileSize((dir.path() + "/data/missing.bin").c_str()), -1);

  int h = pv::fileOpen(path.c_str());
  ASSERT_GT(h, 0);
  char buffer[8] = {};
  EXPECT_EQ(pv::fileRead(buffer, 4, h), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(pv::fileTell(h), 4);
  EXPECT_EQ(pv::fileAtEnd(h), 0);
  EXPECT_EQ(pv::fileRead(buffer, 8, h), 6);
  EXPECT_EQ(pv::fileAtEnd(h), 1);
  EXPECT_EQ(pv::fileRead(buffer, 8, h), 0);
  EXPECT_EQ(pv::fileClose(h), 0);

  EXPECT_EQ(pv::fileClose(h), -1);
  EXPECT_EQ(pv::fileRead(buffer, 1, h), -1);
  EXPECT_EQ(pv::fileAtEnd(h), -1);
  EXPECT_EQ(pv::fileOpen((dir.path() + "/nothing.txt").c_str()), 0);
  EXPECT_NE(pv::lastError().find("nothing.txt"), std::string::npos) << pv::lastError();
}

TEST(Files, WindowsSeparatorsLetterCaseAndShiftJisNames) {
  ScratchDir dir;
  // "データ" in UTF-8 on disk; the engine names it in Shift_JIS.
  dir.write("Data/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/Define.TXT", std::string("ok\n"));
  // "表" is 0x95 0x5C in Shift_JIS: that 0x5C must not become a separator.
  dir.write("Data/\xE8\xA1\xA8/x.txt", std::string("table\n"));
  std::string sjis = dir.path() + "\\data\\\x83\x66\x81\x5B\x83\x5E\\define.txt";
  EXPECT_EQ(pv::fileSize(sjis.c_str()), 3);
  std::string table = dir.path() + "/DATA/\x95\x5C/X.txt";
  EXPECT_EQ(pv::fileSize(table.c_str()), 6);
  EXPECT_EQ(readLines(table), std::vector<std::string>{"table"});
}

TEST(Files, RelativePathsFollowTheWorkingDirectory) {
  ScratchDir dir;
  dir.write("data/system/a.txt", std::string("abc"));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(pv::fileSize("data/system/a.txt"), 3);
  EXPECT_EQ(pv::fileSize("data\\system\\A.TXT"), 3);
  ASSERT_EQ(chdir(previous), 0);
}

// Names that are missing, or differ in letter case, are looked up in an
// index of their folder built once, not by reading the folder each time (a
// define file naming a million absent sounds); a change to the folder is
// seen at once.
TEST(Files, MissingNamesReadTheirFolderOnce) {
  ScratchDir dir;
  const std::string folder = dir.path() + "/data/se";
  dir.write("data/se/Hit.wav", std::string("hit"));
  const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), longAgo, 0), 0);
  pitvane::test::FolderOpens opens(folder);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(pv::fileSize((folder + "/missing" + std::to_string(i) + ".wav").c_str()), -1);
    EXPECT_EQ(pv::fileSize((folder + "/HIT.WAV").c_str()), 3);
    opens.count();
  }
  EXPECT_LE(opens.count(), 1);

  dir.write("data/se/New.wav", std::string("new!"));
  EXPECT_EQ(pv::fileSize((folder + "/NEW.WAV").c_str()), 4);
  ASSERT_EQ(std::remove((folder + "/Hit.wav").c_str()), 0);
  EXPECT_EQ(pv::fileSize((folder + "/HIT.WAV").c_str()), -1);
}

// A path longer than the system takes (a script's string of many thousand
// components) is missing like any other: it is not repaired folder by folder,
// which went one call deeper per component past the end of the stack.
TEST(Files, OverlongPathsAreMissing) {
  ScratchDir dir;
  // Past the first name, every enclosing folder is too long to be an archive.
  std::string path = dir.path() + "/" + std::string(PATH_MAX - dir.path().size() - 6, 'x');
  for (int i = 0; i < 50000; ++i) path += "/a";
  EXPECT_EQ(pv::fileSize(path.c_str()), -1);
  EXPECT_EQ(pv::fileOpen(path.c_str()), 0);
}

class Archives : public ::testing::Test {
 protected:
  void TearDown() override {
    pv::setArchiveKey(pv::kDefaultArchiveKey);
    pv::setArchiveExtension("dat");
  }
  ScratchDir dir;
};

TEST_F(Archives, DefaultKeyHasSeventeenCharacters) {
  EXPECT_EQ(std::string(pv::kDefaultArchiveKey).size(), 17u);
  EXPECT_EQ(pv::archiveKey(), pv::kDefaultArchiveKey);
}

TEST_F(Archives, EncryptedArchiveOfTheNearestFolder) {
  const std::string key = "0123456789abcdefg";
  pv::setArchiveKey(key.c_str());
  pvtest::makeZip(dir.path() + "/data/actor.dat",
                  {{"hero/code/preset.act", toBytes("<Preset/>")}, {"hero/tex/a.txt", toBytes("outer")}}, key);
  pvtest::makeZip(dir.path() + "/data/actor/hero/tex.dat", {{"a.txt", toBytes("inner\r\nline 2")}}, key);
  dir.write("data/actor/hero/tex/plain.txt", std::string("disk"));

  std::string base = dir.path() + "/data/actor/hero/";
  EXPECT_EQ(pv::fileSize((base + "code/preset.act").c_str()), 9);
  EXPECT_EQ(pv::fileSize((base + "tex/a.txt").c_str()), 13);  // the nearer archive wins
  EXPECT_EQ(readLines(base + "tex\\A.TXT"), (std::vector<std::string>{"inner", "line 2"}));
  EXPECT_EQ(readLines(base + "tex/plain.txt"), std::vector<std::string>{"disk"});
  EXPECT_EQ(pv::fileSize((base + "tex/none.txt").c_str()), -1);
}

TEST_F(Archives, OtherExtensionAndPlainZip) {
  pv::setArchiveExtension("pak");
  pvtest::makeZip(dir.path() + "/se.pak", {{"define.txt", toBytes("a.wav,hit\n")}}, "");
  EXPECT_EQ(readLines(dir.path() + "/se/define.txt"), std::vector<std::string>{"a.wav,hit"});
}

// The entries of an archive are bounded before its directory is read: one
// entry past the bound is refused naming the archive, whatever holds it.
// Names are found ignoring case, the first of equal ones winning.
TEST_F(Archives, EntriesHaveABound) {
  dir.write("many.dat", pvtest::emptyEntriesZip(pv::kMaxArchiveEntries + 1));
  EXPECT_EQ(pv::fileSize((dir.path() + "/many/e7").c_str()), -1);
  EXPECT_NE(pv::lastError().find("many.dat"), std::string::npos) << pv::lastError();
  EXPECT_NE(pv::lastError().find(std::to_string(pv::kMaxArchiveEntries + 1) + " entries"), std::string::npos)
      << pv::lastError();

  dir.write("few.dat", pvtest::emptyEntriesZip(3));
  EXPECT_EQ(pv::fileSize((dir.path() + "/few/E2").c_str()), 0) << pv::lastError();

  dir.write("claims.dat", pvtest::claimingZip64Entries(pvtest::emptyEntriesZip(3), 16777216));
  EXPECT_EQ(pv::fileSize((dir.path() + "/claims/e1").c_str()), -1);
  EXPECT_NE(pv::lastError().find("16777216 entries"), std::string::npos) << pv::lastError();

  pvtest::makeZip(dir.path() + "/cased.dat", {{"Ab.txt", toBytes("1")}, {"aB.txt", toBytes("22")}}, "");
  EXPECT_EQ(pv::fileSize((dir.path() + "/cased/aB.txt").c_str()), 2);
  EXPECT_EQ(pv::fileSize((dir.path() + "/cased/AB.TXT").c_str()), 1);
  EXPECT_EQ(pv::fileSize((dir.path() + "/cased/ab.txt2").c_str()), -1);
}

// The ZIP reader takes an end record from further back than the longest
// comment reaches, with bytes after it: the bounds hold on the record the
// reader takes, wherever it sits. Each archive is refused on its claim
// before its directory is read, or found no archive at all; an archive
// within the bounds still opens wherever the reader finds its record.
TEST_F(Archives, BoundsHoldWhereverTheEndRecordSits) {
  constexpr std::size_t kReaderReach = 65558;  // the farthest from the end the reader takes one
  const std::string withinBounds = pvtest::emptyEntriesZip(3);
  const std::size_t distances[] = {22, 1000, 65557, 65558, 65559, 65577, 65578, 65579, 65600, 70000, 200000};
  for (std::size_t distance : distances) {
    SCOPED_TRACE(distance);
    const std::string name = "far" + std::to_string(distance);
    pvtest::writeZipClaimingEntries(dir.path() + "/" + name + ".dat", 4000000, distance);
    EXPECT_EQ(pv::fileSize((dir.path() + "/" + name + "/e1").c_str()), -1);
    const std::string why = pv::lastError();
    const bool claimNamed = why.find(name + ".dat: claims 4000000 entries") != std::string::npos;
    if (distance <= kReaderReach) {
      EXPECT_TRUE(claimNamed) << why;
    } else {
      EXPECT_TRUE(claimNamed || why.find(name + ".dat: cannot be read") != std::string::npos) << why;
    }

    const std::string fine = "fine" + std::to_string(distance);
    dir.write(fine + ".dat", pvtest::withEndRecordFromTheEnd(withinBounds, distance));
    const int64_t size = pv::fileSize((dir.path() + "/" + fine + "/e1").c_str());
    if (distance <= kReaderReach) {
      EXPECT_EQ(size, 0) << pv::lastError();
    } else if (size != 0) {
      EXPECT_NE(pv::lastError().find(fine + ".dat: cannot be read"), std::string::npos) << pv::lastError();
    }
  }
}

// The reader reads the directory of every end record it finds, so records
// by the hundred would cost the bounds as many times: more than a few are
// damage. A stored archive inside the last entry brings a second one.
TEST_F(Archives, ManyEndRecordsAreDamage) {
  pvtest::makeZip(dir.path() + "/one.zip", {{"e1", toBytes("1")}, {"e2", toBytes("22")}}, "");
  const std::optional<pvtest::Bytes> bytes = pv::readWholeFile((dir.path() + "/one.zip").c_str());
  ASSERT_TRUE(bytes);
  const std::string zip(bytes->begin(), bytes->end());
  const std::string record = zip.substr(zip.size() - 22);
  for (int records : {2, 4, 5, 3000}) {
    SCOPED_TRACE(records);
    std::string many = zip;
    for (int i = 1; i < records; ++i) many += record;
    const std::string name = "records" + std::to_string(records);
    dir.write(name + ".dat", many);
    const int64_t size = pv::fileSize((dir.path() + "/" + name + "/e1").c_str());
    if (records <= 4) {
      EXPECT_EQ(size, 1) << pv::lastError();
    } else {
      EXPECT_EQ(size, -1);
      EXPECT_NE(pv::lastError().find(name + ".dat: damaged (more than 4 end-of-directory records)"), std::string::npos)
          << pv::lastError();
    }
  }
}

// Each path finds the file or entry it always found: a plain file first, as
// written or in another letter case; else the archive of the nearest
// enclosing folder that holds it, whether or not the folder is on disk too.
TEST_F(Archives, EachPathFindsItsFileOrEntry) {
  dir.write("data/system/Plain.txt", std::string("plain"));
  pvtest::makeZip(dir.path() + "/data/actor.dat",
                  {{"hero/code/preset.act", toBytes("outer preset")}, {"hero/tex/a.txt", toBytes("outer a")}}, "");
  pvtest::makeZip(dir.path() + "/data/actor/hero/tex.dat",
                  {{"a.txt", toBytes("inner a")}, {"B.txt", toBytes("inner B")}, {"c.txt", toBytes("inner c")}}, "");
  dir.write("data/actor/hero/tex/c.txt", std::string("disk c"));
  pvtest::makeZip(dir.path() + "/data/se.dat", {{"define.txt", toBytes("se define")}}, "");
  pvtest::makeZip(dir.path() + "/data/deep.dat", {{"a/b/c/d.txt", toBytes("deep d")}}, "");
  const struct {
    const char* path;
    const char* found;  // the bytes read, or null for none
  } cases[] = {
      {"data/system/Plain.txt", "plain"},
      {"DATA\\SYSTEM\\plain.TXT", "plain"},
      {"data//system/./Plain.txt", "plain"},
      {"data/actor/hero/code/preset.act", "outer preset"},
      {"Data/Actor/Hero/Code/PRESET.ACT", "outer preset"},
      {"data/actor/hero/tex/a.txt", "inner a"},
      {"data/actor/hero/TEX/b.TXT", "inner B"},
      {"data/actor/hero/../hero/tex/A.txt", "inner a"},
      {"data/actor/hero/tex/c.txt", "disk c"},
      {"data/actor/hero/tex/C.TXT", "disk c"},
      {"data/actor/hero/tex/none.txt", nullptr},
      {"data/se/define.txt", "se define"},
      {"DATA/SE/Define.txt", "se define"},
      {"data/se/missing/define.txt", nullptr},
      {"data/deep/a/b/c/d.txt", "deep d"},
      {"data/Deep/A/B/C/D.TXT", "deep d"},
      {"data/nothing/x.txt", nullptr},
      {"data/se", nullptr},
  };
  for (const auto& c : cases) {
    auto bytes = pv::readWholeFile((dir.path() + "/" + c.path).c_str());
    if (c.found)
      EXPECT_EQ(bytes, toBytes(c.found)) << c.path << ": " << pv::lastError();
    else
      EXPECT_FALSE(bytes) << c.path;
  }
}

// A missing path of some 2,000 missing folders (a define file's line, a
// map's image) costs lookups in proportion to its length: the archive
// search resolved each enclosing folder from scratch, some two million
// lookups, most of a second for each such path.
TEST_F(Archives, MissingPathsCostLookupsInProportionToTheirLength) {
  dir.write("data/se/hit.wav", std::string("hit"));
  pvtest::makeZip(dir.path() + "/data.dat", {{"se/other.wav", toBytes("other")}}, "");
  for (const char* start : {"/data/se/", "/DATA/Se/"}) {
    std::string path = dir.path() + start;
    size_t components = 3;
    while (path.size() + 8 < PATH_MAX) path += "a/", ++components;
    path += "x.wav";
    const uint64_t before = systemLookups;
    EXPECT_EQ(pv::fileSize(path.c_str()), -1);
    EXPECT_FALSE(pv::readWholeFile(path.c_str()));
    EXPECT_LE(systemLookups - before, 2 * 2 * components) << start;
  }
}

TEST_F(Archives, WrongKeyAndDamagedArchiveFailWithTheirNames) {
  pvtest::makeZip(dir.path() + "/locked.dat", {{"f.txt", toBytes("secret")}}, "AnotherKeyOf17chr");
  EXPECT_EQ(pv::fileOpen((dir.path() + "/locked/f.txt").c_str()), 0);
  EXPECT_NE(pv::lastError().find("locked.dat"), std::string::npos) << pv::lastError();
  EXPECT_NE(pv::lastError().find("key"), std::string::npos) << pv::lastError();

  dir.write("broken.dat", std::string("PK\x03\x04 this is not really a zip file"));
  EXPECT_EQ(pv::fileOpen((dir.path() + "/broken/f.txt").c_str()), 0);
  EXPECT_NE(pv::lastError().find("broken.dat"), std::string::npos) << pv::lastError();
  EXPECT_EQ(pv::fileSize((dir.path() + "/broken/f.txt").c_str()), -1);
}

// An entry's size in the archive's directory is a claim: one beyond what
// its data could hold, or beyond what any file is read to, is a damaged
// entry, refused before memory is taken for it.
TEST_F(Archives, EntrySizesAreClaimsToCheck) {
  const pvtest::Bytes data = toBytes("sixteen bytes!!\n");
  const struct {
    const char* folder;
    uint64_t claim;
    const char* problem;
  } cases[] = {
      {"claims-4g", 0xFFFFFFF0, "claims 4294967280 bytes, more than the 128 MiB a file may have"},
      {"claims-2p62", uint64_t(1) << 62, "claims 4611686018427387904 bytes, more than the 128 MiB"},
      {"claims-more-than-stored", 1000, "damaged (claims 1000 bytes, but its 16 bytes of data cannot hold that many)"},
  };
  for (const auto& c : cases) {
    std::string archive = dir.write(std::string(c.folder) + ".dat", pvtest::zipClaiming("f.txt", data, c.claim));
    std::string path = dir.path() + "/" + c.folder + "/f.txt";
    EXPECT_EQ(pv::fileSize(path.c_str()), static_cast<int64_t>(c.claim));  // what the archive says
    EXPECT_EQ(pv::fileOpen(path.c_str()), 0) << c.folder;
    EXPECT_NE(pv::lastError().find(archive + ": entry f.txt: " + c.problem), std::string::npos) << pv::lastError();
  }
  // The same archive telling the truth reads.
  dir.write("honest.dat", pvtest::zipClaiming("f.txt", data, data.size()));
  EXPECT_EQ(readLines(dir.path() + "/honest/f.txt"), std::vector<std::string>{"sixteen bytes!!"});
}

// An entry flagged with an encryption libzip cannot undo ("strong
// encryption", flag bits 0 and 6) is refused by name, before libzip opens it
// (which leaks on every attempt: the sanitizer build's leak check sees it).
TEST_F(Archives, EntryEncryptedByAnUnknownMethodIsRefused) {
  pvtest::Bytes zip = pvtest::zipClaiming("f.txt", toBytes("sixteen bytes!!\n"), 16);
  const std::string bytes(zip.begin(), zip.end());
  const size_t local = bytes.find("PK\x03\x04"), central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  zip[local + 6] = zip[central + 8] = 0x41;
  std::string archive = dir.write("strong.dat", zip);
  EXPECT_EQ(pv::fileOpen((dir.path() + "/strong/f.txt").c_str()), 0);
  EXPECT_NE(pv::lastError().find(archive + ": entry f.txt: encrypted by a method that cannot be read"),
            std::string::npos)
      << pv::lastError();
}

// No file is read whole beyond a stated size, whatever reads it.
TEST(Files, WholeFilesHaveASizeBound) {
  ScratchDir dir;
  std::string path = dir.write("big.wav", toBytes("RIFF"));
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(pv::kMaxWholeFileBytes + 1)), 0);  // sparse
  EXPECT_EQ(pv::fileSize(path.c_str()), static_cast<int64_t>(pv::kMaxWholeFileBytes + 1));
  EXPECT_EQ(pv::fileOpen(path.c_str()), 0);
  EXPECT_NE(pv::lastError().find("big.wav: larger than the 128 MiB a file may have"), std::string::npos)
      << pv::lastError();
  EXPECT_FALSE(pv::readWholeFile(path.c_str()));

  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(pv::kMaxWholeFileBytes)), 0);
  auto whole = pv::readWholeFile(path.c_str());
  ASSERT_TRUE(whole) << pv::lastError();
  EXPECT_EQ(whole->size(), pv::kMaxWholeFileBytes);
}
