// The game rules an actor keeps for its script methods: a move given as for
// an actor facing right, the blend types, a position set at once or through
// the walls, and when a transition is none or out of range.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/actor/actor.h"
#include "engine/script/script_host.h"

using pitvane::engine::CActor;

namespace {

class ActorRulesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { CScriptHost::instance(); }
};

TEST_F(ActorRulesTest, AHorizontalMoveIsMirroredForATurnedActor) {
  CActor actor;
  actor.setMove(true, true, 2, 3);
  EXPECT_EQ(actor.vx, 2);
  EXPECT_EQ(actor.vy, 3);
  actor.turn();
  EXPECT_EQ(actor.vx, -2);
  actor.setMove(true, false, 5, 9);
  EXPECT_EQ(actor.vx, -5);
  EXPECT_EQ(actor.vy, 3);
  actor.setMove(false, true, 7, 1);
  EXPECT_EQ(actor.vx, -5);
  EXPECT_EQ(actor.vy, 1);
}

TEST_F(ActorRulesTest, BlendTypesAreThePlatformsModes) {
  struct Case {
    int32_t type, mode;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {2, 2},
      {3, 3},
      {4, 11},
      {5, 10},
      {6, 12},
      {7, 13},
      {8, 13},   // unknown: the mode stays
      {-1, 13},
  };
  // clang-format on
  CActor actor;
  for (const Case& c : cases) {
    actor.setBlend(c.type, 100 + c.type, c.type);
    EXPECT_EQ(actor.blendMode, c.mode) << "type " << c.type;
    EXPECT_EQ(actor.blendParam, 100 + c.type);
    EXPECT_EQ(actor.blendDelta, c.type);
  }
}

TEST_F(ActorRulesTest, APositionIsSetAtOnceOrAsAMoveThroughTheWalls) {
  CActor actor;
  actor.setPos(10, 20, false);
  EXPECT_EQ(actor.x, 10);
  EXPECT_EQ(actor.y, 20);
  actor.setPos(15, 12, true);
  EXPECT_EQ(actor.x, 10);
  EXPECT_EQ(actor.y, 20);
  EXPECT_EQ(actor.pendingX, 5);
  EXPECT_EQ(actor.pendingY, -8);
}

TEST_F(ActorRulesTest, TransitionsAskForAMotionWithinItsSteps) {
  actorPreset preset;
  preset.motion_map["walk"] = {boost::make_shared<CScriptImg>(), boost::make_shared<CScriptImg>()};
  preset.motion_map["stand"] = {boost::make_shared<CScriptImg>()};
  const Motion& walk = preset.motion_map["walk"];
  const Motion& stand = preset.motion_map["stand"];
  CActor actor;
  EXPECT_TRUE(actor.transition("walk", 5, false));  // no preset: nothing to do
  EXPECT_EQ(actor.pendingMotion, nullptr);

  actor.preset = &preset;
  actor.motion = &stand;
  EXPECT_TRUE(actor.transition("walk", 2, false));  // the size: the motion is over
  EXPECT_EQ(actor.pendingMotion, &walk);
  EXPECT_EQ(actor.pendingStep, 2u);
  EXPECT_FALSE(actor.transition("walk", 3, false));
  EXPECT_FALSE(actor.transition("walk", -1, false));
  EXPECT_EQ(actor.pendingStep, 2u);

  // To the current motion: restarts it, or with the flag is no switch and
  // drops the one asked for, whatever the step.
  EXPECT_TRUE(actor.transition("stand", 0, false));
  EXPECT_EQ(actor.pendingMotion, &stand);
  EXPECT_TRUE(actor.transition("walk", 1, false));
  EXPECT_TRUE(actor.transition("stand", 99, true));
  EXPECT_EQ(actor.pendingMotion, nullptr);
}

}  // namespace
