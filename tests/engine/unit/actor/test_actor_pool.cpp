// The actor pool as the manager uses it: growth by whole chains, and the
// block of an actor that left, which holds an empty actor until the next
// actor takes it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/script/script_host.h"
#include "runtime/library/map.h"

using pitvane::engine::ActorPool;
using pitvane::engine::CActor;
using pitvane::engine::CActorLibrary;
using pitvane::engine::CActorManager;

namespace {

// A step that restarts the stage from inside the actor's own update, as a
// script step calling actors.init() and placing a new stage does.
class RestartStep : public IScript {
 public:
  void run(CActor&) const override {
    CActorManager::instance().init();
    CActorManager::instance().add("pooled", "stay", 0);
  }
};

class ActorPoolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    CScriptHost::instance();
    actorPreset preset;
    preset.motion_map["stay"] = {boost::make_shared<CScriptImg>()};
    preset.motion_map["leave"] = {boost::make_shared<CScriptExit>()};
    preset.motion_map["restart"] = {boost::make_shared<RestartStep>()};
    CActorLibrary::instance().addPreset("pooled", preset);
  }
  void SetUp() override { manager.init(); }
  void TearDown() override { manager.init(); }

  CActorManager& manager = CActorManager::instance();
};

TEST_F(ActorPoolTest, GrowsByOneChainWhenTheFreeBlocksRunOut) {
  const std::size_t allocated = manager.pool().allocatedBlocks();
  const std::size_t free = manager.pool().freeBlocks();
  for (std::size_t i = 0; i < free; ++i) ASSERT_NE(manager.add("pooled", "stay", 0), nullptr);
  EXPECT_EQ(manager.pool().allocatedBlocks(), allocated);
  EXPECT_EQ(manager.pool().freeBlocks(), 0u);
  ASSERT_NE(manager.add("pooled", "stay", 0), nullptr);
  EXPECT_EQ(manager.pool().allocatedBlocks(), allocated + ActorPool::kChainBlocks);
  EXPECT_EQ(manager.pool().freeBlocks(), ActorPool::kChainBlocks - 1);
  EXPECT_EQ(manager.count, int32_t(free + 1));
}

// What a script holding the value of an actor that left may still reach:
// valid members of an empty actor, whatever it does to them; the next actor
// in the block starts fresh all the same.
TEST_F(ActorPoolTest, AnActorThatLeftBecomesAnEmptyActorUntilItsBlockIsTaken) {
  CActor* left = manager.add("pooled", "leave", 0);
  ASSERT_NE(left, nullptr);
  left->x = 5;
  map_of(left->vars)->insert(ScriptValue::from_int(7), ScriptValue::from_int(1));
  manager.update();
  EXPECT_EQ(manager.count, 0);
  EXPECT_EQ(left->preset, nullptr);
  EXPECT_EQ(left->motion, nullptr);
  EXPECT_FALSE(left->exitFlag);
  EXPECT_EQ(left->x, 0);
  ASSERT_NE(map_of(left->vars), nullptr);
  EXPECT_EQ(map_of(left->vars)->size(), 0u);

  left->x = 9;
  left->vars = ScriptValue();
  CActor* next = manager.add("pooled", "stay", 3);
  EXPECT_EQ(next, left);
  EXPECT_EQ(next->x, 0);
  EXPECT_EQ(next->layer, 3);
  ASSERT_NE(map_of(next->vars), nullptr);
  EXPECT_EQ(map_of(next->vars)->size(), 0u);
}

// A stage restart gives every actor back: restarting with as many actors as
// there are free blocks, again and again, never grows the pool.
TEST_F(ActorPoolTest, InitGivesEveryActorBackToThePool) {
  ASSERT_NE(manager.add("pooled", "stay", 0), nullptr);  // the first chain
  manager.init();
  const std::size_t allocated = manager.pool().allocatedBlocks();
  const std::size_t free = manager.pool().freeBlocks();
  CActor* first = nullptr;
  for (int restart = 0; restart < 3; ++restart) {
    for (std::size_t i = 0; i < free; ++i) {
      CActor* actor = manager.add("pooled", "stay", 0);
      ASSERT_NE(actor, nullptr);
      if (i == 0 && restart == 0) first = actor;
    }
    if (restart == 0) first->x = 4;
    manager.init();
    EXPECT_EQ(manager.pool().allocatedBlocks(), allocated);
    EXPECT_EQ(manager.pool().freeBlocks(), free);
  }
  // A value kept across the restart names an empty actor.
  EXPECT_EQ(first->preset, nullptr);
  EXPECT_EQ(first->x, 0);
}

// An actor whose own step restarts the stage is given back once its update
// has returned, not while it runs: only the actor the step placed is left.
TEST_F(ActorPoolTest, AnActorRestartingTheStageIsGivenBackAfterItsUpdate) {
  CActor* restarting = manager.add("pooled", "restart", 0);
  ASSERT_NE(manager.add("pooled", "stay", 0), nullptr);
  const std::size_t free = manager.pool().freeBlocks();
  manager.update();
  EXPECT_EQ(manager.count, 1);
  EXPECT_NE(&manager.actors().front(), restarting);
  EXPECT_EQ(restarting->preset, nullptr);
  EXPECT_EQ(manager.pool().freeBlocks(), free + 1);
}

}  // namespace
