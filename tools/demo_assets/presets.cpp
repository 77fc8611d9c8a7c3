// The demo's motions, one call per step (engine/actor/step_builder.h), and
// its command tables.
#include "tools/demo_assets/presets.h"

#include "engine/actor/actor_preset.h"
#include "engine/actor/step_builder.h"
#include "engine/input/command_archive.h"
#include "tools/demo_assets/art.h"
#include "tools/demo_assets/labels.h"

namespace pitvane::demo_assets {

namespace {

using namespace pitvane::engine::steps;

// The hit boxes, as data/system/global.xylo names them for the scripts: box 0
// is every actor's body against the map; the hero's attack and the fireball
// strike the slimes' box 2; a slime's touch box 3 strikes the hero's box 4.
enum Box : int32_t { kBody = 0, kStrike = 1, kSlimeBox = 2, kTouch = 3, kHeroBox = 4 };
// A box that is only ever struck is never tested from, so its target is
// never read; such boxes aim at group 0.
constexpr int32_t kNoTarget = 0;

// The motion the map's objects start in: "initialise" in Shift_JIS.
const std::string kInitMotion = "\x8f\x89\x8a\xfa\x89\xbb";

// An image step anchors the picture at the actor's position by the middle of
// its bottom edge: the offsets are half its width and its height.
Step image(const std::string& key, int wait, const Canvas& picture) {
  return pitvane::engine::steps::image(key, wait, picture.width() / 2, picture.height());
}

// A motion switch turns every hit box off, so each motion starts by setting
// the boxes it needs; `boxes` come first, then the motion's own steps.
Motion with(const Motion& boxes, std::initializer_list<Step> steps) {
  Motion motion = boxes;
  motion.insert(motion.end(), steps);
  return motion;
}

actorPreset preset(std::initializer_list<std::string> textures, bool passive) {
  actorPreset p;
  p.texture_list.assign(textures.begin(), textures.end());
  p.xylo_passive = passive;
  return p;
}

actorPreset heroPreset() {
  actorPreset p = preset({"stand.png", "walk1.png", "walk2.png", "jump.png", "attack.png", "cast.png"}, true);
  const Motion body = {hitBox(kBody, {-12, -60, 12, 0}, kNoTarget), hitBox(kHeroBox, {-14, -58, 14, 0}, kNoTarget)};
  p.motion_map["init"] = with(body, {gravity(0.6, 12), jump("stand")});
  p.motion_map["stand"] = with(body, {image("stand.png", 30, hero(kStand)), jump("stand")});
  p.motion_map["walk"] =
      with(body, {image("walk1.png", 8, hero(kWalk1)), image("walk2.png", 8, hero(kWalk2)), jump("walk")});
  p.motion_map["jump"] = with(body, {image("jump.png", 1, hero(kJump)), jump("jump")});
  // The hero of a player who left the game.
  p.motion_map["gone"] = {leave()};
  p.motion_map["attack"] =
      with(body, {image("attack.png", 4, hero(kAttack)), hitBox(kStrike, {10, -44, 46, -20}, kSlimeBox),
                  image("attack.png", 10, hero(kAttack)), hitBoxOff(kStrike), jump("stand")});
  p.motion_map["cast"] = with(body, {image("cast.png", 8, hero(kCast)), sound("shot"), call("fire"),
                                     image("cast.png", 14, hero(kCast)), jump("stand")});
  return p;
}

actorPreset slimePreset() {
  actorPreset p = preset({"slime1.png", "slime2.png", "slime_hit.png"}, true);
  const Motion body = {hitBox(kBody, {-20, -28, 20, 0}, kNoTarget)};
  const Motion open =
      with(body, {hitBox(kSlimeBox, {-22, -30, 22, 0}, kNoTarget), hitBox(kTouch, {-18, -24, 18, 0}, kHeroBox)});
  p.motion_map[kInitMotion] = with(body, {gravity(0.6, 12), jump("crawl")});
  p.motion_map["crawl"] =
      with(open, {image("slime1.png", 15, slime(0, false)), image("slime2.png", 15, slime(1, false)), jump("crawl")});
  p.motion_map["hurt"] = with(body, {image("slime_hit.png", 10, slime(0, true)), call("recover")});
  p.motion_map["defeat"] = {sound("defeat"), call("burst"), leave()};
  return p;
}

actorPreset fireballPreset() {
  actorPreset p = preset({"fire1.png", "fire2.png"}, true);
  p.motion_map["fly"] = {velocity(9, 0), hitBox(kStrike, {-14, -26, 14, 0}, kSlimeBox),
                         image("fire1.png", 4, fireball(0)), image("fire2.png", 4, fireball(1)), jump("fly", 1)};
  p.motion_map["gone"] = {leave()};
  return p;
}

// An additive flash that grows, spins and fades, then leaves.
actorPreset sparkPreset() {
  actorPreset p = preset({"spark.png"}, false);
  p.motion_map["burst"] = {blend(2, 255, -12), grow(1.0, 0.08), spin(9), image("spark.png", 20, spark()), leave()};
  return p;
}

actorPreset digitPreset() {
  actorPreset p =
      preset({"0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png", "9.png"}, false);
  for (int d = 0; d < 10; ++d) p.motion_map["d" + std::to_string(d)] = {image(std::to_string(d) + ".png", 1, digit(d))};
  return p;
}

actorPreset textPreset() {
  actorPreset p = preset({}, false);
  // A line of the title may be hidden and shown again, so each label's
  // motion makes it opaque.
  for (const Label& label : demoLabels()) {
    p.texture_list.push_back(label.name + ".png");
    p.motion_map[label.name] = {blend(1, 255, 0), image(label.name + ".png", 1, label.picture())};
  }
  // The prompt blinks: shown 40 frames, hidden 20.
  Canvas start = demoLabels()[1].picture();
  p.motion_map["blink"] = {blend(1, 255, 0), image("start.png", 40, start), blend(1, 0, 0),
                           image("start.png", 20, start), jump("blink")};
  p.motion_map["hidden"] = {blend(1, 0, 0), image("start.png", 1, start)};
  return p;
}

pitvane::engine::CCommand heroCommands() {
  using pitvane::engine::CCommand;
  CCommand table;
  constexpr uint32_t kDown = 0x1, kBack = 0x2, kForward = 0x4, kButtonA = 0x10, kButtonB = 0x20;
  // Down, down-forward, forward, then A: the fireball.
  CCommand::commandPreset fireball;
  fireball.command = {kDown, kDown | kForward, kForward};
  fireball.button = {kButtonA};
  fireball.command_frame = 20;
  fireball.button_frame = 4;
  table.command_map["fireball"] = fireball;
  CCommand::commandPreset attack;
  attack.button = {kButtonA};
  attack.button_frame = 1;
  table.command_map["attack"] = attack;
  CCommand::commandPreset jump;
  jump.button = {kButtonB};
  jump.button_frame = 1;
  table.command_map["jump"] = jump;
  // Held directions, read from the (mirrored when turned) history so that
  // both copies of a two-player game walk on the same words.
  CCommand::commandPreset forward;
  forward.command = {CCommand::kLooseElement | kForward};
  forward.command_frame = 1;
  table.command_map["forward"] = forward;
  CCommand::commandPreset back;
  back.command = {CCommand::kLooseElement | kBack};
  back.command_frame = 1;
  table.command_map["back"] = back;
  return table;
}

// The title's keys, each a fresh press (up the frame before) by the player
// asked about: A starts, B hosts (or gives hosting up), C joins. A key held
// over from the stage thus acts only once pressed again.
pitvane::engine::CCommand titleCommands() {
  using pitvane::engine::CCommand;
  CCommand table;
  auto press = [&](const char* name, uint32_t button) {
    CCommand::commandPreset command;
    command.button = {button};
    command.button_frame = 1;
    table.command_map[name] = command;
  };
  press("start", 0x10);
  press("host", 0x20);
  press("join", 0x40);
  return table;
}

}  // namespace

std::vector<ArchiveFile> demoArchives() {
  std::vector<ArchiveFile> files;
  auto add = [&](const std::string& name, const actorPreset& p) {
    files.push_back({"data/actor/" + name + "/code/preset.act", writePresetText(p)});
  };
  add("hero", heroPreset());
  add("slime", slimePreset());
  add("fireball", fireballPreset());
  add("spark", sparkPreset());
  add("digit", digitPreset());
  add("text", textPreset());
  files.push_back({"data/actor/hero/code/command.dat", pitvane::engine::writeCommandArchiveText(heroCommands())});
  files.push_back({"data/actor/text/code/command.dat", pitvane::engine::writeCommandArchiveText(titleCommands())});
  return files;
}

}  // namespace pitvane::demo_assets
