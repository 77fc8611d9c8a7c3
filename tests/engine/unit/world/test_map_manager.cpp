// The map manager: set builds the new map before the old one goes, get and
// reset; map-render slots hold their map weakly and draw nothing once it is
// gone or when none was loaded.
#include <gtest/gtest.h>

#include "engine/world/map_manager.h"
#include "map_fixture.h"

namespace pitvane::engine::testing {
namespace {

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
}  // namespace pitvane::engine::testing
