// The map manager: set builds the new map before the old one goes, get and
// reset; map-render slots hold their map weakly and draw nothing once it is
// gone or when none was loaded; a script's map value finds its map only
// while it is current.
#include <gtest/gtest.h>

#include "engine/script/script_class.h"
#include "engine/world/map_manager.h"
#include "map_fixture.h"

namespace pitvane::engine::test {
namespace {

// The map a script value names: the current one while the value's handle is
// the current map's (0, a value of another class or of no map, names none).
CMap* mapOf(const CMapManager& manager, const ScriptValue& value) {
  const uint64_t handle = handleOf(CMap::scriptClass, value);
  return handle != 0 && handle == handleOf(CMap::scriptClass, manager.scriptValue()) ? manager.get() : nullptr;
}

TEST(MapManager, SetGetReset) {
  MapHarness h;
  CMapManager manager(h.source());
  EXPECT_EQ(manager.get(), nullptr);
  manager.reset();  // nothing to drop
  manager.set("old_style");
  ASSERT_NE(manager.get(), nullptr);
  EXPECT_EQ(manager.get()->name(), "old_style");
  manager.reset();
  EXPECT_EQ(manager.get(), nullptr);
  EXPECT_EQ(h.kit.only("delete"), (std::vector<std::string>{"deleteGraph 6", "deleteSharingGraph 1"}));
}

TEST(MapManager, SettingTheSameMapBuildsASecondCopyBeforeDroppingTheFirst) {
  MapHarness h;
  CMapManager manager(h.source());
  manager.set("old_style");
  CMap* first = manager.get();
  h.kit.calls.clear();
  manager.set("old_style");
  EXPECT_NE(manager.get(), first);
  // The second copy's graphs (7 on) are loaded, and its actors spawned,
  // before the first copy's graphs are deleted.
  EXPECT_EQ(h.kit.calls, (std::vector<std::string>{"loadGraph town.png", "loadGraph sky.png", "deleteGraph 6",
                                                   "deleteSharingGraph 1"}));
  EXPECT_EQ(h.spawns.size(), 4u);
}

// A value kept across set() and reset() names a map that is gone: resolving
// it finds nothing instead of the freed map (which the sanitizer build would
// report), and a new map at the same address is not taken for it.
TEST(MapManager, ScriptValuesOfReplacedOrResetMapsFindNoMap) {
  MapHarness h;
  CMapManager manager(h.source());
  const ScriptValue none = manager.scriptValue();
  EXPECT_EQ(mapOf(manager, none), nullptr);

  manager.set("old_style");
  const ScriptValue first = manager.scriptValue();
  ASSERT_NE(mapOf(manager, first), nullptr);
  EXPECT_EQ(mapOf(manager, first)->name(), "old_style");
  EXPECT_EQ(mapOf(manager, none), nullptr);

  manager.set("tilesets");
  const ScriptValue second = manager.scriptValue();
  EXPECT_EQ(mapOf(manager, first), nullptr);
  ASSERT_NE(mapOf(manager, second), nullptr);
  EXPECT_EQ(mapOf(manager, second)->name(), "tilesets");

  manager.reset();
  EXPECT_EQ(mapOf(manager, second), nullptr);
  manager.set("old_style");
  EXPECT_EQ(mapOf(manager, first), nullptr);
  EXPECT_EQ(mapOf(manager, second), nullptr);
  EXPECT_EQ(mapOf(manager, manager.scriptValue()), manager.get());
  // A value of another class names no map.
  EXPECT_EQ(mapOf(manager, ScriptValue::from_int(1)), nullptr);
}

TEST(MapManager, RenderSlotsDrawOnlyTheMapTheyWereMadeFor) {
  MapHarness h;
  CMapManager manager(h.source());
  auto beforeAnyMap = makeMapRenderSlot(manager, 0, 1000);
  manager.set("old_style");
  auto forFirst = makeMapRenderSlot(manager, 0, 1);

  h.kit.calls.clear();
  beforeAnyMap();
  EXPECT_TRUE(h.kit.calls.empty());
  forFirst();
  EXPECT_EQ(h.kit.only("sampling"), (std::vector<std::string>{"sampling 0"}));

  manager.set("tilesets");
  h.kit.calls.clear();
  forFirst();
  EXPECT_TRUE(h.kit.calls.empty());

  auto forSecond = makeMapRenderSlot(manager, 0, 1000);
  forSecond();
  EXPECT_EQ(h.kit.only("sampling").size(), 2u);
  manager.reset();
  h.kit.calls.clear();
  forSecond();
  EXPECT_TRUE(h.kit.calls.empty());
}

}  // namespace
}  // namespace pitvane::engine::test
