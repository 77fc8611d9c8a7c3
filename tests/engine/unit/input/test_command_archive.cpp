// Command tables as archives: what the writer makes reads back the same,
// entries of the older class version need fresh presses, archives of the
// older library version without item versions read, the first of two equal
// names stays, and damaged archives are refused with a problem text.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/archive_io.h"
#include "engine/input/command_archive.h"

namespace pitvane::engine {
namespace {

using Preset = CCommand::commandPreset;

// Takes the fields in the order command, button, command frame, button frame, trigger, so that
// each expected entry below fits on one line.
Preset preset(std::vector<ButtonWord> command, std::vector<ButtonWord> button, int commandFrame, int buttonFrame,
              bool trigger) {
  return Preset{std::move(command), std::move(button), commandFrame, buttonFrame, trigger};
}

// Three kinds of entry: a plain sequence with a fresh press; one with a loose element, a button at
// the sign bit and a command frame of -1; and a default preset. The writer test looks for these
// values in the file. For example, 0x80000000 written as a signed 32-bit integer is -2147483648.
CCommand sampleTable() {
  CCommand table;
  table.command_map["hadou"] = preset({kDown, kDown | kRight, kRight}, {0x10}, 10, 3, true);
  table.command_map["loose"] = preset({CCommand::kLooseElement | kDown, 0}, {0x80000000u, 0x30}, -1, 0, false);
  table.command_map["always"] = Preset{};
  return table;
}

// An archive in the library's text form: `libraryVersion` in the header,
// entries of class version `presetVersion`, item versions written only from
// library version 4 on, and entries given as their inner elements.
std::string archiveText(int libraryVersion, int presetVersion,
                        const std::vector<std::pair<std::string, std::string>>& entries) {
  // Item versions appear only above library version 3. That is why the older-entry test runs
  // version 3 alongside 17 and 18.
  const bool itemVersions = libraryVersion > 3;
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
      "<boost_serialization signature=\"serialization::archive\" version=\"" +
      std::to_string(libraryVersion) +
      "\">\n"
      "<Command class_id=\"0\" tracking_level=\"0\" version=\"1\">\n"
      "<command_map class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
      "<count>" +
      std::to_string(entries.size()) + "</count>\n";
  // The map's own item version comes right after its count, before any item.
  if (itemVersions) text += "<item_version>0</item_version>\n";
  bool first = true;
  for (const auto& [name, inner] : entries) {
    // Only the first item and the first second carry class_id, tracking_level and version
    // attributes. Later ones are bare, because the text form writes class information once per
    // class.
    text += first ? "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">" : "<item>";
    text += "<first>" + name + "</first>";
    // The version of the first second applies to every entry, so all entries are read at
    // `presetVersion`.
    text += first ? "<second class_id=\"3\" tracking_level=\"0\" version=\"" + std::to_string(presetVersion) + "\">"
                  : "<second>";
    text += inner + "</second></item>\n";
    first = false;
  }
  return text + "</command_map>\n</Command>\n</boost_serialization>\n";
}

// The inner elements of one entry; "trigger" is left out when empty.
std::string entryText(bool itemVersions, const std::string& commandItems, int commandCount,
                      const std::string& buttonItems, int buttonCount, int commandFrame, int buttonFrame,
                      const std::string& trigger) {
  // The count is passed apart from the items, so a list can claim more or fewer items than it
  // holds.
  auto list = [&](const char* name, const std::string& items, int count) {
    return std::string("<") + name + "><count>" + std::to_string(count) + "</count>" +
           (itemVersions ? "<item_version>0</item_version>" : "") + items + "</" + name + ">";
  };
  std::string text = list("command", commandItems, commandCount) + list("button", buttonItems, buttonCount) +
                     "<command_frame>" + std::to_string(commandFrame) + "</command_frame><button_frame>" +
                     std::to_string(buttonFrame) + "</button_frame>";
  // Leaving trigger out is how entries of class version 1 are written.
  if (!trigger.empty()) text += "<trigger>" + trigger + "</trigger>";
  return text;
}

TEST(CommandArchive, WrittenTablesReadBackTheSame) {
  const CCommand table = sampleTable();
  const std::string text = writeCommandArchiveText(table);
  CCommand read;
  // The reader must replace this entry rather than merge into it, since the map must equal the
  // written one afterwards.
  read.command_map["stale"] = Preset{};
  EXPECT_EQ(readCommandArchiveText(text, read), "");
  EXPECT_EQ(read.command_map, table.command_map);
  // Writing the read table again must give byte-identical text, so the writer's entry order may
  // depend only on the table's contents.
  EXPECT_EQ(writeCommandArchiveText(read), text) << "the same table gives the same archive";
}

TEST(CommandArchive, WordsAreSignedThirtyTwoBitIntegersInTheFile) {
  const std::string text = writeCommandArchiveText(sampleTable());
  EXPECT_NE(text.find("<Command class_id=\"0\" tracking_level=\"0\" version=\"1\">"), std::string::npos);
  EXPECT_NE(text.find("version=\"2\""), std::string::npos);
  EXPECT_NE(text.find("<item>-2147483647</item>"), std::string::npos);
  EXPECT_NE(text.find("<item>-2147483648</item>"), std::string::npos);
  EXPECT_NE(text.find("<command_frame>-1</command_frame>"), std::string::npos);
  // The map is written without a bucket count.
  EXPECT_EQ(text.find("bucket_count"), std::string::npos);
}

TEST(CommandArchive, OlderEntriesWithoutTriggerNeedFreshPresses) {
  // Class version 1 entries have no trigger. Each one must read back with trigger true, whether or
  // not item versions are present.
  for (int libraryVersion : {3, 17, 18}) {
    const bool iv = libraryVersion > 3;
    const std::string text = archiveText(libraryVersion, 1,
                                         {{"jab", entryText(iv, "", 0, "<item>16</item>", 1, 0, 4, "")},
                                          {"fireball", entryText(iv, "<item>1</item><item>5</item><item>4</item>", 3,
                                                                 "<item>32</item><item>64</item>", 2, 12, 2, "")}});
    CCommand read;
    ASSERT_EQ(readCommandArchiveText(text, read), "") << libraryVersion;
    ASSERT_EQ(read.command_map.size(), 2u);
    EXPECT_EQ(read.command_map["jab"], preset({}, {0x10}, 0, 4, true));
    // Items 1, 5 and 4 must read as kDown, kDown | kRight and kRight.
    EXPECT_EQ(read.command_map["fireball"], preset({kDown, kDown | kRight, kRight}, {0x20, 0x40}, 12, 2, true));
  }
}

TEST(CommandArchive, TheFirstOfTwoEqualNamesStays) {
  // Both entries are named "jab". Only the first one's button 0x10, button frame 4 and trigger 0
  // may survive.
  const std::string text = archiveText(18, 2,
                                       {{"jab", entryText(true, "", 0, "<item>16</item>", 1, 0, 4, "0")},
                                        {"jab", entryText(true, "", 0, "<item>32</item>", 1, 0, 9, "1")}});
  CCommand read;
  ASSERT_EQ(readCommandArchiveText(text, read), "");
  ASSERT_EQ(read.command_map.size(), 1u);
  EXPECT_EQ(read.command_map["jab"], preset({}, {0x10}, 0, 4, false));
}

TEST(CommandArchive, DamagedArchivesAreRefusedAndLeaveNoTable) {
  const std::string good = writeCommandArchiveText(sampleTable());
  // Only the first occurrence of `from` is replaced, so each damaged case alters exactly one spot
  // in the good text.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no closing tag", good.substr(0, good.rfind("</boost_serialization>"))},
      {"another root", replaced("Command", "Preset")},
      {"newer table version", replaced("tracking_level=\"0\" version=\"1\"", "tracking_level=\"0\" version=\"2\"")},
      {"newer entry version", replaced("version=\"2\"", "version=\"3\"")},
      {"word beyond 32 bits", replaced("<item>-2147483647</item>", "<item>2147483649</item>")},
      {"word not a number", replaced("<item>-2147483647</item>", "<item>down</item>")},
      {"trigger not 0 or 1", replaced("<trigger>1</trigger>", "<trigger>2</trigger>")},
      {"count beyond the file", replaced("<count>3</count>", "<count>4000000000</count>")},
      {"count beyond the items", replaced("<count>3</count>", "<count>4</count>")},
      {"missing frame", replaced("<button_frame>3</button_frame>", "")},
  };
  for (const auto& [what, text] : cases) {
    // Each case starts from a full table. An empty map afterwards therefore shows that a refused
    // read clears the target as well as reporting a problem.
    CCommand read = sampleTable();
    EXPECT_NE(readCommandArchiveText(text, read), "") << what;
    EXPECT_TRUE(read.command_map.empty()) << what;
  }
}

}  // namespace
}  // namespace pitvane::engine
