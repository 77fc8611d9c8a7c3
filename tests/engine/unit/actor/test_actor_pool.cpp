// The actor pool as the manager uses it: growth by whole chains, and the
// block of an actor that left, which holds an empty actor until the next
// actor takes it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/script/script_host.h"
#include "runtime/library/map.h"

namespace {

class ActorPoolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    CScriptHost::instance();
    actorPreset preset;
    preset.motion_map["stay"] = {boost::make_shared<CScriptImg>()};
    preset.motion_map["leave"] = {boost::make_shared<CScriptExit>()};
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

}  // namespace
