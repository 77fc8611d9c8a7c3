// What each step does to the actor it runs on. "Mirrored" values are
// negated on a turned actor; rotation and image offsets never are.
#include "engine/actor/script_steps.h"

#include <algorithm>

#include "engine/actor/actor.h"
#include "engine/actor/actor_library.h"
#include "engine/script/script_calls.h"
#include "platform/draw/graph.h"
#include "platform/sound/sound.h"

using pitvane::engine::CActor;
using pitvane::engine::CActorLibrary;

namespace {

double mirroredIf(bool turned, double value) { return turned ? -value : value; }

// The library's table may be empty or lack the name: the platform then
// gets -1.
void playSoundEffect(const std::string& name) {
  pitvane::platform::playSound(CActorLibrary::instance().soundEffect(name), 1, true);
}

}  // namespace

void CScriptImg::run(CActor& actor) const {
  if (actor.preset && !actor.preset->textures.empty()) {
    auto found = actor.preset->textures.find(img_key);
    if (found != actor.preset->textures.end()) actor.texture = found->second;
  }
  actor.wait = img_wait;
  actor.imgX = actor.turned ? mirrored(img_x) : img_x;
  actor.imgY = img_y;
  actor.imgOffsetX = img_offset_x;
  actor.imgOffsetY = img_offset_y;
  if (!actor.filter) return;
  // The old filtered graph goes only once its successor exists: the
  // filter may read it as its source.
  const int graph = pitvane::platform::makeGraph(int(2 * int64_t(actor.imgOffsetX)), actor.imgOffsetY);
  actor.filter(actor, actor.texture, graph);
  if (actor.filteredGraph != -1) pitvane::platform::deleteGraph(actor.filteredGraph);
  actor.filteredGraph = graph;
  actor.texture = graph;
}

void CScriptMove::run(CActor& actor) const {
  if (!move_x_disable) actor.vx = mirroredIf(actor.turned, move_x);
  if (!move_y_disable) actor.vy = move_y;
  if (!grav_x_disable) {
    actor.gravityX = mirroredIf(actor.turned, grav_x);
    actor.limitX = mirroredIf(actor.turned, grav_x_limit);
    actor.gravitySpeedX = 0;
    actor.limitXOn = !grav_x_limit_disable;
  }
  if (!grav_y_disable) {
    actor.gravityY = grav_y;
    actor.gravitySpeedY = 0;
    actor.limitYOn = !grav_y_limit_disable;
    actor.limitY = grav_y_limit;
  }
}

// Groups were checked against the box list when the archive was read.
void CScriptHit::run(CActor& actor) const {
  HitBox& box = actor.hitBoxes[std::size_t(group)];
  if (disable) {
    box.active = false;
    return;
  }
  box.active = true;
  box.left = actor.turned ? mirrored(x2) : x1;
  box.right = actor.turned ? mirrored(x1) : x2;
  box.top = y1;
  box.bottom = y2;
  box.targetGroup = target_group;
}

void CScriptScaling::run(CActor& actor) const {
  actor.setScale(!x_disable, !y_disable, !dynamic_x_disable, !dynamic_y_disable, x, y, dynamic_x, dynamic_y);
}

void CScriptRotation::run(CActor& actor) const { actor.setRotation(!z_disable, !dynamic_z_disable, z, dynamic_z); }

void CScriptBlend::run(CActor& actor) const {
  actor.blendMode = type;
  actor.blendParam = factor;
  actor.blendDelta = dynamic_factor;
}

// The step position was checked against the target when the archive was
// read; the clamp only guards a target the archive did not have then.
void CScriptTransition::run(CActor& actor) const {
  if (!actor.preset) return;
  const Motion& target = actor.preset->motion(motion);
  actor.requestMotion(&target, std::min<std::size_t>(std::size_t(std::max(step, 0)), target.size()));
}

void CScriptSE::run(CActor&) const { playSoundEffect(name); }

void CScriptXylo::run(CActor& actor) const {
  ScriptValue code = actor.preset ? actor.preset->scriptCode : ScriptValue();
  pitvane::engine::callScript(pitvane::engine::scriptMember(code, function_name.c_str()), code, {actor.value()});
  pitvane::engine::printPendingException();
}

void CScriptExit::run(CActor& actor) const { actor.exitFlag = true; }
