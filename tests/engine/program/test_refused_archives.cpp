// A data archive the platform refuses (beyond its bounds, or with a
// directory that cannot be read) ends the program with one line naming the
// archive and why, as a map or script that cannot be read does: never a game
// that runs on as if the archive were absent. The archives are made here,
// each as small as its fault allows.
#include <gtest/gtest.h>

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
std::string zip64ClaimingEntries() {
  std::string zip = pvtest::emptyEntriesZip(3);
  const std::size_t total = zip.size() - 22 - 20 - 56 + 32;
  zip.replace(total, 8, std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8));
  return zip;
}

std::string entriesPastTheBound() { return pvtest::emptyEntriesZip(pitvane::platform::kMaxArchiveEntries + 1); }
std::string directoryTooLarge() { return claimingDirectoryBytes(17u << 20); }
std::string notReallyAZip() { return "PK\x03\x04 this is not really a zip file"; }

struct RefusalCase {
  const char* name;
  std::string (*archive)();  // made when the case runs
  const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase kRefusalCases[] = {
    {"OneEntryPastTheBound", entriesPastTheBound, "claims 100001 entries, more than the 100000 an archive may have"},
    {"Zip64RecordClaimingEntries", zip64ClaimingEntries, "claims 16777216 entries"},
    {"DirectoryTooLarge", directoryTooLarge,
     "claims a directory of 17825792 bytes, more than the 16 MiB an archive's may have"},
    {"DamagedDirectory", notReallyAZip, "cannot be read: "},
};

// The start of what the program wrote, enough to show a failure: a program
// that runs on would fill the message with a line per frame.
std::string head(const std::string& text) { return text.substr(0, 400); }

class RefusedArchive : public ::testing::TestWithParam<RefusalCase> {};

// The whole game is in "data.dat", so the first file the program looks
// for meets the archive; the program ends there, with a data error's status.
TEST_P(RefusedArchive, EndsTheProgramWithOneLineNamingIt) {
  const RefusalCase& c = GetParam();
  pvtest::ScratchDir game;
  game.write("data.dat", c.archive());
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
