// Preset archives: every step class written and read back field by field,
// the class-version rules for older archives, and the indices a preset must
// keep inside the actor's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "engine/actor/actor_preset.h"
#include "tests/engine/unit/archive_text_edit.h"

namespace {

template <class Step>
boost::shared_ptr<Step> make() {
  return boost::make_shared<Step>();
}

actorPreset samplePreset() {
  actorPreset p;
  auto img = make<CScriptImg>();
  img->img_key = "stand.png";
  img->img_wait = 3;
  img->img_x = -4;
  img->img_offset_x = 16;
  img->img_offset_y = 40;
  auto move = make<CScriptMove>();
  move->move_x = 2.5;
  move->move_x_disable = false;
  move->grav_y = 0.5;
  move->grav_y_disable = false;
  move->grav_y_limit = 8;
  move->grav_y_limit_disable = false;
  auto hit = make<CScriptHit>();
  hit->x1 = -10;
  hit->x2 = 20;
  hit->y1 = -30;
  hit->group = 3;
  hit->target_group = 4;
  auto jump = make<CScriptTransition>();
  jump->motion = "walk";
  jump->step = 1;
  auto se = make<CScriptSE>();
  se->name = "jump";
  auto xylo = make<CScriptXylo>();
  xylo->function_name = "onStep";
  p.motion_map["walk"] = {img, move, hit, make<CScriptScaling>(), make<CScriptRotation>(), make<CScriptBlend>(),
                          se,  xylo, jump};
  p.motion_map["die"] = {make<CScriptExit>()};
  p.tex_scale = 2.0;
  p.xylo_passive = true;
  p.texture_list = {"stand.png", "walk.png"};
  return p;
}

TEST(PresetArchive, EveryStepReadsBackAsWritten) {
  const std::string text = writePresetText(samplePreset());
  actorPreset read;
  ASSERT_EQ(readPresetText(text, read), "");
  EXPECT_EQ(writePresetText(read), text);
  ASSERT_EQ(read.motion_map.at("walk").size(), 9u);
  auto* img = dynamic_cast<const CScriptImg*>(read.motion_map.at("walk")[0].get());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->img_key, "stand.png");
  EXPECT_EQ(img->img_x, -4);
  auto* hit = dynamic_cast<const CScriptHit*>(read.motion_map.at("walk")[2].get());
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->group, 3);
  EXPECT_EQ(hit->target_group, 4);
  EXPECT_TRUE(read.xylo_passive);
  EXPECT_EQ(read.tex_scale, 2.0);
  EXPECT_NE(text.find("class_name=\"CScriptTransition\""), std::string::npos);
  EXPECT_NE(text.find("<Preset class_id=\"0\" tracking_level=\"0\" version=\"2\">"), std::string::npos);
}

// A version-1 preset has no passive flag; a version-1 hit step no groups.
TEST(PresetArchive, OlderVersionsReadTheirFieldsOnly) {
  std::string text = writePresetText(samplePreset());
  text = replaced(text, "version=\"2\">", "version=\"1\">");
  text = replaced(text, "\t<xylo_passive>1</xylo_passive>\n", "");
  text = replaced(text, "<group>3</group>", "");
  text = replaced(text, "<target_group>4</target_group>", "");
  const std::string hitClass = "class_name=\"CScriptHit\" tracking_level=\"1\" version=\"2\"";
  text = replaced(text, hitClass, "class_name=\"CScriptHit\" tracking_level=\"1\" version=\"1\"");
  actorPreset read;
  ASSERT_EQ(readPresetText(text, read), "");
  EXPECT_FALSE(read.xylo_passive);
  auto* hit = dynamic_cast<const CScriptHit*>(read.motion_map.at("walk")[2].get());
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->group, 0);
  EXPECT_EQ(hit->target_group, 1);
}

TEST(PresetArchive, IndicesOutsideTheActorsTablesAreRefused) {
  const std::string good = writePresetText(samplePreset());
  const std::string bad[] = {
      replaced(good, "<group>3</group>", "<group>21</group>"),
      replaced(good, "<target_group>4</target_group>", "<target_group>-1</target_group>"),
      replaced(good, "<step>1</step>", "<step>10</step>"),
      replaced(good, "<step>1</step>", "<step>-1</step>"),
      replaced(good, "class_name=\"CScriptExit\" tracking_level=\"1\" version=\"0\"",
               "class_name=\"CScriptExit\" tracking_level=\"1\" version=\"1\""),
      replaced(good, "class_name=\"CScriptExit\"", "class_name=\"CScriptJump\""),
  };
  for (const std::string& text : bad) {
    actorPreset read;
    EXPECT_NE(readPresetText(text, read).find("malformed archive"), std::string::npos);
  }
  // A step index equal to the motion's size means the motion is over.
  actorPreset read;
  EXPECT_EQ(readPresetText(replaced(good, "<step>1</step>", "<step>9</step>"), read), "");
}

// A preset that breaks off anywhere inside its steps, or holds a field that
// is not a number, is refused with a problem, and every step read or begun
// before the fault is destroyed with the refused preset.
TEST(PresetArchive, AnArchiveBrokenInsideAStepIsRefusedWithoutLeavingSteps) {
  const std::string good = writePresetText(samplePreset());
  std::vector<std::string> bad = {replaced(good, "<img_wait>3</img_wait>", "<img_wait>abc</img_wait>"),
                                  replaced(good, "<move_x>2.5", "<move_x>x2.5")};
  for (std::size_t cut = good.find("<px"); cut < good.rfind("</motion_map>"); cut += 3)
    bad.push_back(good.substr(0, cut));
  for (const std::string& text : bad) {
    StepsBeingRead watch;
    {
      actorPreset read;
      EXPECT_NE(readPresetText(text, read), "") << text.size();
    }
    ASSERT_EQ(watch.alive(), 0u) << "cut at " << text.size();
  }
}

}  // namespace
