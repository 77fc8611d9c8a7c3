// Each step is made fresh, so two motions share a step only where the caller
// passes the same one twice (the archive then writes it once and refers to
// it).
#include "engine/actor/step_builder.h"

#include <boost/make_shared.hpp>

namespace pitvane::engine::steps {

namespace {

// A new step of class S with its defaults, then `fill` sets the fields its
// caller names: one place that makes steps, so each builder is its fields.
template <class S, class Fill>
Step made(Fill fill) {
  auto step = boost::make_shared<S>();
  fill(*step);
  return step;
}

}  // namespace

// The anchor is the picture's own point, so it is stored as given.
Step image(const std::string& key, int32_t wait, int32_t offsetX, int32_t offsetY) {
  return made<CScriptImg>(
      [&](CScriptImg& s) { s.img_key = key, s.img_wait = wait, s.img_offset_x = offsetX, s.img_offset_y = offsetY; });
}

// The pull and its limit go together: a pull without a limit falls ever faster.
Step gravity(double pull, double limit) {
  return made<CScriptMove>([&](CScriptMove& s) {
    s.grav_y = pull, s.grav_y_limit = limit;
    s.grav_y_disable = s.grav_y_limit_disable = false;
  });
}

// Gravity is left alone, so a velocity step does not change how the actor falls.
Step velocity(double vx, double vy) {
  return made<CScriptMove>([&](CScriptMove& s) {
    s.move_x = vx, s.move_y = vy;
    s.move_x_disable = s.move_y_disable = false;
  });
}

// Only x is enabled, so a walk keeps whatever vertical speed the actor has.
Step velocityX(double vx) {
  return made<CScriptMove>([&](CScriptMove& s) { s.move_x = vx, s.move_x_disable = false; });
}

// The box is stored as the actor faces right; the step mirrors it when the
// actor is turned.
Step hitBox(int32_t group, BoxEdges edges, int32_t target) {
  return made<CScriptHit>([&](CScriptHit& s) {
    s.group = group, s.target_group = target;
    s.x1 = edges.left, s.y1 = edges.top, s.x2 = edges.right, s.y2 = edges.bottom;
  });
}

// Only the group matters to an off step; the other fields keep their defaults.
Step hitBoxOff(int32_t group) {
  return made<CScriptHit>([&](CScriptHit& s) { s.disable = true, s.group = group; });
}

// Step 0 starts the motion from its top; a loop that skips a one-time set-up
// step names the step after it.
Step jump(const std::string& motion, int32_t step) {
  return made<CScriptTransition>([&](CScriptTransition& s) { s.motion = motion, s.step = step; });
}

// The name is looked up in the sound-effect table when the step runs.
Step sound(const std::string& name) {
  return made<CScriptSE>([&](CScriptSE& s) { s.name = name; });
}

// The function is looked up in the actor's script when the step runs.
Step call(const std::string& function) {
  return made<CScriptXylo>([&](CScriptXylo& s) { s.function_name = function; });
}

// The type is the platform's blend mode number, stored as it is.
Step blend(int32_t type, int32_t factor, int32_t delta) {
  return made<CScriptBlend>([&](CScriptBlend& s) { s.type = type, s.factor = factor, s.dynamic_factor = delta; });
}

// Both axes alike, so the picture keeps its proportions while it grows.
Step grow(double scale, double perFrame) {
  return made<CScriptScaling>([&](CScriptScaling& s) {
    s.x = s.y = scale, s.dynamic_x = s.dynamic_y = perFrame;
    s.x_disable = s.y_disable = s.dynamic_x_disable = s.dynamic_y_disable = false;
  });
}

// Sets the angle only, so a turn per frame already set goes on from it.
Step rotation(double degrees) {
  return made<CScriptRotation>([&](CScriptRotation& s) { s.z = degrees, s.z_disable = false; });
}

// Sets the turn per frame only, from whatever angle the actor has.
Step spin(double degreesPerFrame) {
  return made<CScriptRotation>([&](CScriptRotation& s) { s.dynamic_z = degreesPerFrame, s.dynamic_z_disable = false; });
}

// The exit step has no fields; the actor manager removes the actor after it.
Step leave() { return boost::make_shared<CScriptExit>(); }

}  // namespace pitvane::engine::steps
