// Motions are lists of steps; the helpers below keep each step one call. The hero's body box is box 0 (the map body), its hurt box 4; the
// attack and the fireball strike box 2 of the slimes, whose touch box 3
// strikes the hero's box 4.
#include "tools/demo_assets/presets.h"

#include <boost/make_shared.hpp>

#include "engine/actor/actor_preset.h"
#include "engine/input/command_archive.h"
#include "tools/demo_assets/art.h"
#include "tools/demo_assets/labels.h"

namespace pitvane::demo_assets {

namespace {

using Step = boost::shared_ptr<IScript>;

// The motion the map's objects start in: "initialise" in Shift_JIS.
const std::string kInitMotion = "\x8f\x89\x8a\xfa\x89\xbb";

// An image step anchors the picture at the actor's position by the middle of
// its bottom edge: the offsets are half its width and its height.
Step image(const std::string& key, int wait, const Canvas& picture) {
  auto s = boost::make_shared<CScriptImg>();
  s->img_key = key;
  s->img_wait = wait;
  s->img_offset_x = picture.width() / 2;
  s->img_offset_y = picture.height();
  return s;
}

Step gravity(double pull, double limit) {
  auto s = boost::make_shared<CScriptMove>();
  s->grav_y = pull;
  s->grav_y_disable = false;
  s->grav_y_limit = limit;
  s->grav_y_limit_disable = false;
  return s;
}

Step velocity(double vx, double vy) {
  auto s = boost::make_shared<CScriptMove>();
  s->move_x = vx;
  s->move_x_disable = false;
  s->move_y = vy;
  s->move_y_disable = false;
  return s;
}

Step box(int group, int x1, int y1, int x2, int y2, int target) {
  auto s = boost::make_shared<CScriptHit>();
  s->group = group;
  s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
  s->target_group = target;
  return s;
}

Step boxOff(int group) {
  auto s = boost::make_shared<CScriptHit>();
  s->disable = true;
  s->group = group;
  return s;
}

Step jump(const std::string& motion, int step = 0) {
  auto s = boost::make_shared<CScriptTransition>();
  s->motion = motion;
  s->step = step;
  return s;
}

Step sound(const std::string& name) {
  auto s = boost::make_shared<CScriptSE>();
  s->name = name;
  return s;
}

Step call(const std::string& function) {
  auto s = boost::make_shared<CScriptXylo>();
  s->function_name = function;
  return s;
}

Step blend(int type, int factor, int delta) {
  auto s = boost::make_shared<CScriptBlend>();
  s->type = type, s->factor = factor, s->dynamic_factor = delta;
  return s;
}

Step grow(double scale, double perFrame) {
  auto s = boost::make_shared<CScriptScaling>();
  s->x = s->y = scale;
  s->x_disable = s->y_disable = false;
  s->dynamic_x = s->dynamic_y = perFrame;
  s->dynamic_x_disable = s->dynamic_y_disable = false;
  return s;
}

Step spin(double degreesPerFrame) {
  auto s = boost::make_shared<CScriptRotation>();
  s->dynamic_z = degreesPerFrame;
  s->dynamic_z_disable = false;
  return s;
}

Step leave() { return boost::make_shared<CScriptExit>(); }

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
  const Motion body = {box(0, -12, -60, 12, 0, 0), box(4, -14, -58, 14, 0, 0)};
  p.motion_map["init"] = with(body, {gravity(0.6, 12), jump("stand")});
  p.motion_map["stand"] = with(body, {image("stand.png", 30, hero(kStand)), jump("stand")});
  p.motion_map["walk"] = with(body, {image("walk1.png", 8, hero(kWalk1)), image("walk2.png", 8, hero(kWalk2)), jump("walk")});
  p.motion_map["jump"] = with(body, {image("jump.png", 1, hero(kJump)), jump("jump")});
  p.motion_map["attack"] = with(body, {image("attack.png", 4, hero(kAttack)), box(1, 10, -44, 46, -20, 2),
                                       image("attack.png", 10, hero(kAttack)), boxOff(1), jump("stand")});
  p.motion_map["cast"] = with(body, {image("cast.png", 8, hero(kCast)), sound("shot"), call("fire"),
                                        image("cast.png", 14, hero(kCast)), jump("stand")});
  return p;
}

actorPreset slimePreset() {
  actorPreset p = preset({"slime1.png", "slime2.png", "slime_hit.png"}, true);
  const Motion body = {box(0, -20, -28, 20, 0, 0)};
  const Motion open = with(body, {box(2, -22, -30, 22, 0, 0), box(3, -18, -24, 18, 0, 4)});
  p.motion_map[kInitMotion] = with(body, {gravity(0.6, 12), jump("crawl")});
  p.motion_map["crawl"] = with(open, {image("slime1.png", 15, slime(0, false)), image("slime2.png", 15, slime(1, false)),
                                      jump("crawl")});
  p.motion_map["hurt"] = with(body, {image("slime_hit.png", 10, slime(0, true)), call("recover")});
  p.motion_map["defeat"] = {sound("defeat"), call("burst"), leave()};
  return p;
}

actorPreset fireballPreset() {
  actorPreset p = preset({"fire1.png", "fire2.png"}, true);
  p.motion_map["fly"] = {velocity(9, 0), box(1, -14, -26, 14, 0, 2), image("fire1.png", 4, fireball(0)),
                         image("fire2.png", 4, fireball(1)), jump("fly", 1)};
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
  actorPreset p = preset({"0.png", "1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png", "9.png"}, false);
  for (int d = 0; d < 10; ++d) p.motion_map["d" + std::to_string(d)] = {image(std::to_string(d) + ".png", 1, digit(d))};
  return p;
}

actorPreset textPreset() {
  actorPreset p = preset({}, false);
  for (const Label& label : demoLabels()) {
    p.texture_list.push_back(label.name + ".png");
    p.motion_map[label.name] = {image(label.name + ".png", 1, label.picture())};
  }
  // The prompt blinks: shown 40 frames, hidden 20.
  Canvas start = demoLabels()[1].picture();
  p.motion_map["blink"] = {blend(1, 255, 0), image("start.png", 40, start), blend(1, 0, 0), image("start.png", 20, start),
                           jump("blink")};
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

// The title's start: a fresh press of A by the player asked about.
pitvane::engine::CCommand titleCommands() {
  using pitvane::engine::CCommand;
  CCommand table;
  CCommand::commandPreset start;
  start.button = {0x10};
  start.button_frame = 1;
  table.command_map["start"] = start;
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
