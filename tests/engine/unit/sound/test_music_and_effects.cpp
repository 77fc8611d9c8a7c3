// The music table and its playing, and the sound-effect table: define files
// through the line reader, loop points, play-once lines, volume, and the
// lines the loaders skip or refuse; a table whose reading is cut short
// leaves no file open.
#include <gtest/gtest.h>

#include "../world/map_fixture.h"
#include "engine/sound/bgm.h"
#include "engine/sound/define_file.h"
#include "engine/sound/sound_effects.h"

namespace pitvane::engine::test {
namespace {

using Lines = std::vector<std::string>;

struct MusicCase {
  const char* what;
  const char* line;
  Lines calls;  // after the data mode is set
  int playType;
};

const MusicCase kMusicCases[] = {
    {"equal loop texts play once", "title.ogg,0,0,title", {"loadSound title.ogg 3 -1 -> 1"}, 1},
    {"a loop end of -1 is the sound's end",
     "field.ogg,44100,-1,field",
     {"loadSound field.ogg 3 -1 -> 1", "loopTarget 44100 s1", "loopEnd 88200 s1"},
     3},
    {"0 and 00 differ as text: the whole sound loops",
     "boss.ogg,0,00,boss",
     {"loadSound boss.ogg 3 -1 -> 1", "loopTarget 0 s1", "loopEnd 0 s1"},
     3},
    {"extra fields are ignored", "a.ogg,5,9,a,b", {"loadSound a.ogg 3 -1 -> 1", "loopTarget 5 s1", "loopEnd 9 s1"}, 3},
};

TEST(Music, DefinitionLines) {
  for (const MusicCase& c : kMusicCases) {
    SCOPED_TRACE(c.what);
    TempGame game("bgm");
    game.writeFile("data/bgm/define.txt", std::string(c.line) + "\n");
    RecordingKit kit;
    CBGM bgm(kit, game.root());
    Lines expected = {"soundDataMode 3"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(kit.calls, expected);
    ASSERT_EQ(bgm.tracks().size(), 1u);
    EXPECT_EQ(bgm.tracks().begin()->second.playType, c.playType);
  }
}

TEST(Music, ShortAndEmptyLinesAreSkippedAndLongLinesCut) {
  TempGame game("bgm-lines");
  // The long line is cut at 255 bytes: its name is "x" followed by 245 of
  // the 300 "y"s.
  std::string longName = "x" + std::string(300, 'y');
  game.writeFile("data/bgm/define.txt", "a.ogg,0,0\n\nb.ogg,1,1,b\r\nc.ogg,2,2," + longName + "\nd.ogg,3,3,d");
  RecordingKit kit;
  CBGM bgm(kit, game.root());
  EXPECT_EQ(bgm.tracks().size(), 3u);
  EXPECT_TRUE(bgm.tracks().count("b"));
  EXPECT_TRUE(bgm.tracks().count("d"));
  EXPECT_TRUE(bgm.tracks().count(longName.substr(0, 255 - std::string("c.ogg,2,2,").size())));
}

TEST(Music, NoDefineFileGivesNoTracks) {
  TempGame game("bgm-none");
  RecordingKit kit;
  CBGM bgm(kit, game.root());
  EXPECT_TRUE(bgm.tracks().empty());
  bgm.play("anything");
  bgm.stop();
  EXPECT_EQ(kit.calls, Lines{"soundDataMode 3"});
}

TEST(Music, LoopTextsThatAreNotIntegersEndTheProgram) {
  TempGame game("bgm-bad");
  game.writeFile("data/bgm/define.txt", "a.ogg,0,zero,a\n");
  RecordingKit kit;
  EXPECT_EXIT(CBGM(kit, game.root()), ::testing::ExitedWithCode(1),
              "data/bgm/define.txt: loop point \"zero\" is not an integer\n$");
}

// Counts the files the kit has open.
class CountingKit : public RecordingKit {
 public:
  int open = 0;
  int fileOpen(const std::string& path) override {
    int handle = RecordingKit::fileOpen(path);
    if (handle > 0) ++open;
    return handle;
  }
  int fileClose(int handle) override {
    if (handle > 0) --open;
    return RecordingKit::fileClose(handle);
  }
};

// A data-error handler that throws (as the fuzz targets install) unwinds
// out of the reader: the file goes back all the same.
TEST(DefineFile, ALineThatThrowsLeavesNoFileOpen) {
  TempGame game("define-throws");
  game.writeFile("data/se/define.txt", "a.wav,a\nb.wav,b\n");
  CountingKit kit;
  struct Stopped {};
  int lines = 0;
  EXPECT_THROW(readDefineFile(kit, game.root() + "/data/se/define.txt", 2,
                              [&](const std::vector<std::string>&) {
                                ++lines;
                                throw Stopped{};
                              }),
               Stopped);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(kit.open, 0);
  readDefineFile(kit, game.root() + "/data/se/define.txt", 2, [&](const std::vector<std::string>&) { ++lines; });
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(kit.open, 0);
}

TEST(Music, PlayStopAndVolume) {
  TempGame game("bgm-play");
  game.writeFile("data/bgm/define.txt", "title.ogg,0,0,title\nfield.ogg,100,-1,field\n");
  RecordingKit kit;
  CBGM bgm(kit, game.root());
  kit.calls.clear();

  bgm.setVolume(128);  // before any play: stored only
  EXPECT_TRUE(kit.calls.empty());
  bgm.play("title");
  EXPECT_EQ(kit.calls, (Lines{"stop s-1", "volume 128 s1", "play s1 type 1 from start"}));
  kit.calls.clear();
  bgm.play("title");    // already playing: not restarted
  bgm.play("nothing");  // unknown: the current track keeps playing
  EXPECT_TRUE(kit.calls.empty());
  bgm.play("field");
  EXPECT_EQ(kit.calls, (Lines{"stop s1", "volume 128 s2", "play s2 type 3 from start"}));
  kit.calls.clear();
  bgm.setVolume(40);
  bgm.stop();
  bgm.stop();  // nothing playing any more
  EXPECT_EQ(kit.calls, (Lines{"volume 40 s2", "stop s2"}));
  EXPECT_EQ(bgm.current(), -1);
}

TEST(SoundEffects, TableFromTheDefineFile) {
  TempGame game("se");
  game.writeFile("data/se/define.txt",
                 "hit.wav,hit\njump.wav,jump\n\nonly-a-file.wav\nhit2.wav,hit\nmissing.wav,gone\n");
  RecordingKit kit;
  SoundEffectTable table = loadSoundEffectTable(kit, game.root());
  EXPECT_EQ(kit.calls.front(), "soundDataMode 0");
  // A name listed twice plays the later file; the earlier stays loaded.
  EXPECT_EQ(table, (SoundEffectTable{{"hit", 3}, {"jump", 2}, {"gone", -1}}));
  EXPECT_EQ(kit.only("loadSound").size(), 4u);
}

TEST(SoundEffects, NoDefineFileGivesAnEmptyTable) {
  TempGame game("se-none");
  RecordingKit kit;
  EXPECT_TRUE(loadSoundEffectTable(kit, game.root()).empty());
}

}  // namespace
}  // namespace pitvane::engine::test
