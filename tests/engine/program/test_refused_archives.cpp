// A data archive the platform refuses (beyond its bounds, or with a
// directory that cannot be read) ends the program with one line naming the
// archive and why, as a map or script that cannot be read does: never a game
// that runs on as if the archive were absent. The archives are made here,
// each as small as its fault allows.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>

#include "platform/files/archive.h"
#include "tests/engine/program/program_run.h"
#include "tests/platform/fixtures.h"

namespace {

using pitvane::test::ProgramRun;

void put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
}

// An archive of no entries whose end record claims a directory of `bytes`.
std::string claimingDirectoryBytes(uint32_t bytes) {
  std::string zip;
  put(zip, 0x06054b50, 4);
  put(zip, 0, 8);  // disks and entry counts
  put(zip, bytes, 4);
  put(zip, 0, 4);  // where the directory starts
  put(zip, 0, 2);  // comment
  return zip;
}

// Three entries whose ZIP64 record claims 16 Mi.
std::string zip64ClaimingEntries() { return pvtest::claimingZip64Entries(pvtest::emptyEntriesZip(3), 16777216); }

// The ZIP reader also takes an end record one byte further back than the
// longest comment reaches, with padding after it.
constexpr std::size_t kFarthestRecord = 65558;

void claimingEntriesFarBack(const std::string& path) {
  pvtest::writeZipClaimingEntries(path, 4000000, kFarthestRecord);
}
void claimingEntries(const std::string& path) { pvtest::writeZipClaimingEntries(path, 4000000, 22); }

// 100,000 entries of 1,000-byte names: a directory of 104,600,000 bytes.
std::string longNamesFarBack() {
  return pvtest::withEndRecordFromTheEnd(pvtest::emptyEntriesZip(100000, 1000), kFarthestRecord);
}

std::string entriesPastTheBound() { return pvtest::emptyEntriesZip(pitvane::platform::kMaxArchiveEntries + 1); }
std::string directoryTooLarge() { return claimingDirectoryBytes(17u << 20); }
std::string notReallyAZip() { return "PK\x03\x04 this is not really a zip file"; }

// Writes the archive made by `make` at `path`.
template <std::string (*make)()>
void written(const std::string& path) {
  std::ofstream(path, std::ios::binary) << make();
}

struct RefusalCase {
  const char* name;
  void (*write)(const std::string& path);  // made when the case runs
  const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"OneEntryPastTheBound", written<entriesPastTheBound>, "claims 100001 entries, more than the 100000 an archive may have"},
    {"Zip64RecordClaimingEntries", written<zip64ClaimingEntries>, "claims 16777216 entries"},
    {"DirectoryTooLarge", written<directoryTooLarge>, "claims a directory of 17825792 bytes, more than the 16 MiB an archive's may have"},
    {"DamagedDirectory", written<notReallyAZip>, "cannot be read: "},
    {"EntriesClaimed", claimingEntries, "claims 4000000 entries, more than the 100000 an archive may have"},
    {"EntriesClaimedPastTheLongestComment", claimingEntriesFarBack, "claims 4000000 entries, more than the 100000 an archive may have"},
    {"LongNamesPastTheLongestComment", written<longNamesFarBack>, "claims a directory of 104600000 bytes, more than the 16 MiB an archive's may have"},
};
// clang-format on

// The start of what the program wrote, enough to show a failure: a program
// that runs on would fill the message with a line per frame.
std::string head(const std::string& text) { return text.substr(0, 400); }

class RefusedArchive : public ::testing::TestWithParam<RefusalCase> {};

// The whole game is in "data.dat", so the first file the program looks
// for meets the archive; the program ends there, with a data error's status.
TEST_P(RefusedArchive, EndsTheProgramWithOneLineNamingIt) {
  const RefusalCase& c = GetParam();
  pvtest::ScratchDir game;
  c.write(game.path() + "/data.dat");
  ProgramRun run(game.path(), std::chrono::seconds(60));
  EXPECT_EQ(run.ending(), "exit 1") << head(run.errors());
  const std::string line = std::string("data.dat: ") + c.reason;
  EXPECT_NE(run.errors().find(line), std::string::npos) << head(run.errors());
  EXPECT_EQ(run.errors().find('\n'), run.errors().size() - 1) << head(run.errors());
  EXPECT_EQ(run.output(), "");
}

INSTANTIATE_TEST_SUITE_P(Archives, RefusedArchive, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
