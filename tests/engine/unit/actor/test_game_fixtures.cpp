// The game cases' committed preset archives are exactly what the writer
// makes of their builders (rerun make_game_presets after changing one), and
// each reads back without a problem.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game_presets.h"

namespace pitvane::engine::test {
namespace {

TEST(GamePresetFixtures, CommittedArchivesMatchTheirBuilders) {
  for (const auto& fixture : gamePresetFixtures()) {
    std::ifstream file(std::string(PITVANE_GAME_CASES) + "/" + fixture.path, std::ios::binary);
    ASSERT_TRUE(file) << fixture.path << " is missing; run make_game_presets";
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), presetFixtureText(fixture)) << fixture.path << " is stale; run make_game_presets";
    actorPreset read;
    EXPECT_EQ(readPresetText(text.str(), read), "") << fixture.path;
    EXPECT_EQ(text.str().find("<xylo_passive>") == std::string::npos, fixture.classVersion1) << fixture.path;
  }
}

}  // namespace
}  // namespace pitvane::engine::test
