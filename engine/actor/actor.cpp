// An actor's life in the frame: construction and reset, the step loop,
// movement with gravity and map collision, and the per-frame deltas.
#include "engine/actor/actor.h"

#include <iterator>

#include "engine/actor/actor_library.h"
#include "engine/geometry.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/world/map.h"
#include "engine/world/map_manager.h"
#include "platform/draw/draw.h"
#include "platform/draw/filter.h"
#include "platform/draw/graph.h"
#include "runtime/library/map.h"

namespace pitvane::engine {

// Fields have their construction values in the class; the rest is the
// reset every new actor gets.
CActor::CActor() : vars(new_map()) { reset(); }

// The filtered graph is the actor's own; the textures belong to the preset.
CActor::~CActor() {
  if (filteredGraph != -1) pitvane::platform::deleteGraph(filteredGraph);
}

void CActor::reset() {
  vx = vy = 0;
  renderWidth = renderHeight = -1;
  gravityX = gravityY = 0;
  gravitySpeedX = gravitySpeedY = 0;
  turned = false;
  limitXOn = limitYOn = false;
  vectorSpeed = 0;
  blendMode = 0;
  blendParam = 255;
  blendDelta = 0;
  scaleX = scaleY = 1.0;
  sleep = 0;
  scaleDX = scaleDY = rotation = rotationDelta = 0;
  deactivateBoxes();
}

void CActor::deactivateBoxes() {
  for (HitBox& box : hitBoxes) box.active = false;
}

ScriptValue CActor::value() const { return hostValue(scriptClass, this); }

void CActor::requestMotion(const Motion* target, std::size_t position) {
  pendingMotion = target;
  pendingStep = position;
}

bool CActor::transition(const std::string& name, int32_t position, bool unlessCurrent) {
  if (!preset) return true;
  const Motion& target = preset->motion(name);
  if (unlessCurrent && &target == motion) {
    pendingMotion = nullptr;
    return true;
  }
  if (position < 0 || std::size_t(position) > target.size()) return false;
  requestMotion(&target, std::size_t(position));
  return true;
}

void CActor::setPos(double newX, double newY, bool collision) {
  if (collision) {
    pendingX = newX - x;
    pendingY = newY - y;
  } else {
    x = newX;
    y = newY;
  }
}

void CActor::setMove(bool setX, bool setY, double newVx, double newVy) {
  if (setX) vx = turned ? -newVx : newVx;
  if (setY) vy = newVy;
}

// The script's blend types in order, as the platform's modes.
void CActor::setBlend(int32_t type, int32_t value, int32_t delta) {
  // clang-format off
  static const int32_t kModes[] = {
      platform::kBlendNone,
      platform::kBlendAlpha,
      platform::kBlendAdd,
      platform::kBlendSubtract,
      platform::kBlendMultiply,
      platform::kBlendInvert,
      platform::kBlendAlphaX4,
      platform::kBlendAddX4,
  };
  // clang-format on
  if (type >= 0 && type < int32_t(std::size(kModes))) blendMode = kModes[type];
  blendParam = value;
  blendDelta = delta;
}

// The vector move is not mirrored by the facing: a script gives its angle
// as seen on screen.
void CActor::setVectorMove(double angle, double speed) {
  vectorAngle = angle * kRadiansPerDegree;
  vectorSpeed = speed;
}

void CActor::setDirection(double angle) { vectorAngle = angle * kRadiansPerDegree; }

// Scripts and scaling steps alike set only what they name.
void CActor::setScale(bool setX, bool setY, bool setDX, bool setDY, double newX, double newY, double dx, double dy) {
  if (setX) scaleX = newX;
  if (setY) scaleY = newY;
  if (setDX) scaleDX = dx;
  if (setDY) scaleDY = dy;
}

// Rotation stays in degrees until the actor is drawn.
void CActor::setRotation(bool set, bool setDelta, double angle, double delta) {
  if (set) rotation = angle;
  if (setDelta) rotationDelta = delta;
}

void CActor::setRenderLimit(int32_t width, int32_t height) {
  renderWidth = width;
  renderHeight = height;
}

// The manager counts the frames down as it walks its actors.
void CActor::sleepFor(int32_t frames) { sleep = frames; }

// The filter runs when an image step makes the actor's next graph, so a
// filter set now changes nothing already shown.
void CActor::setFilterHsb(int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  filter = [p1, p2, p3, p4](CActor&, int source, int target) {
    platform::graphFilterBlt(source, target, platform::kFilterHsb, p1, p2, p3, p4);
  };
}

void CActor::clearFilter() { filter = nullptr; }

// The member is looked up now, not when the actor touches the map: a name
// the script lacks stores undefined, which fails when it is called.
void CActor::setReact(std::size_t side, const std::string& name) {
  react[side] = scriptMember(preset ? preset->scriptCode : ScriptValue(), name.c_str());
}

void CActor::applyPendingTransition() {
  if (!pendingMotion) return;
  motion = pendingMotion;
  wait = 0;
  deactivateBoxes();
  step = pendingStep;
  pendingMotion = nullptr;
}

// The preset's "passive" runs first; a motion whose steps have run out ends
// the frame before any movement, so a finished actor stays where it is.
// A motion that comes back to a step without one that waits in between (a
// transition to itself with image waits of 0 or less, or a script step that
// asks for its own motion again) would never leave the loop: after
// kMaxStepsPerFrame steps the frame goes on with movement and deltas as
// after a wait (but with no wait to count down), and the next frame runs the
// steps from where this one stopped.
void CActor::update() {
  if (preset && preset->xylo_passive) {
    callScript(scriptMember(preset->scriptCode, "passive"), preset->scriptCode, {value()});
    printPendingException();
  }
  applyPendingTransition();
  if (exitFlag) return;
  for (int stepsRun = 0; wait <= 0 && stepsRun < kMaxStepsPerFrame; ++stepsRun) {
    if (!motion || step >= motion->size()) return;
    (*motion)[step]->run(*this);
    if (pendingMotion)
      applyPendingTransition();
    else
      ++step;
    if (exitFlag) return;
  }
  bool waiting = wait > 0;
  physics();
  scaleX += scaleDX;
  scaleY += scaleDY;
  if (scaleX < 0) scaleX = 0;
  if (scaleY < 0) scaleY = 0;
  rotation += rotationDelta;
  blendParam += blendDelta;
  if (waiting) wait -= 1;
}

// A limit is a terminal speed in the direction of its sign.
static void applyLimit(bool on, double limit, double& speed) {
  if (!on) return;
  if ((limit > 0 && speed > limit) || (limit <= 0 && speed < limit)) speed = limit;
}

void CActor::physics() {
  gravitySpeedX += gravityX;
  gravitySpeedY += gravityY;
  applyLimit(limitXOn, limitX, gravitySpeedX);
  applyLimit(limitYOn, limitY, gravitySpeedY);
  double cx = 0, cy = 0;
  if (vectorSpeed != 0) {
    double sine, cosine;
    fastSinCos(vectorAngle, sine, cosine);
    cx = vectorSpeed * cosine;
    cy = vectorSpeed * sine;
  }
  const double dx = cx + vx + gravitySpeedX + pendingX;
  const double dy = cy + vy + gravitySpeedY + pendingY;
  pendingX = pendingY = 0;
  if (!CMapManager::instance().get() || !hitBoxes[0].active) {
    x += dx;
    y += dy;
    hitMap = {false, false, false};
    return;
  }
  collideWithMap(dx, dy);
}

// The horizontal move first, then the vertical one from the x reached. The
// map is fetched again for the vertical query: the wall reaction is a
// script and may have replaced or dropped the map.
void CActor::collideWithMap(double dx, double dy) {
  {
    const HitBox& b = hitBoxes[0];
    const double nx = x + dx;
    const double left = dx >= 0 ? x + b.left : nx + b.left;
    const double right = dx >= 0 ? nx + b.right : x + b.right;
    auto wall = CMapManager::instance().get()->findWallX(left, y + b.bottom, right, y + b.top, dx < 0);
    if (wall) {
      if (dx < 0) {
        x = *wall - b.left;
        callReact(1);
      } else if (dx > 0) {
        x = *wall - b.right;
        callReact(1);
      }
      hitMap[1] = true;
      gravitySpeedX = 0;
    } else {
      x = nx;
      hitMap[1] = false;
    }
  }
  const auto* map = CMapManager::instance().get();
  const HitBox& b = hitBoxes[0];
  const double ny = y + dy;
  std::optional<double> surface;
  if (map) {
    const double bottom = dy >= 0 ? ny + b.bottom : y + b.bottom;
    const double top = dy >= 0 ? y + b.top : ny + b.top;
    surface = map->findWallY(x + b.left, bottom, x + b.right, top, x, dy < 0);
  }
  if (!surface) {
    y = ny;
    hitMap[0] = hitMap[2] = false;
    return;
  }
  gravitySpeedY = 0;
  if (dy < 0) {
    y = *surface - b.top;
    callReact(2);
    hitMap[2] = true;
  } else if (dy > 0) {
    y = *surface - b.bottom;
    callReact(0);
    hitMap[0] = true;
  }
}

// Reactions run without an exception check: what they raise stays pending
// until the next check prints it.
void CActor::callReact(int index) {
  if (react[index].is_null()) return;
  ScriptValue self = preset ? preset->scriptCode : ScriptValue();
  ScriptValue function = react[index];
  callScript(function, self, {value()});
}

void CActor::turn() {
  turned = !turned;
  vx = -vx;
  imgX = -imgX;
  gravityX = -gravityX;
  gravitySpeedX = -gravitySpeedX;
  limitX = -limitX;
  for (HitBox& box : hitBoxes) {
    if (!box.active) continue;
    const int32_t left = box.left;
    box.left = mirrored(box.right);
    box.right = mirrored(left);
  }
}

}  // namespace pitvane::engine
