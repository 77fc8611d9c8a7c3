// Each step is made fresh, so two motions share a step only where the caller
// passes the same one twice (the archive then writes it once and refers to
// it).
#include "engine/actor/step_builder.h"

#include <boost/make_shared.hpp>

namespace pitvane::engine::steps {

// The offsets are stored as given: the anchor is the picture's, not mirrored.
Step image(const std::string& key, int32_t wait, int32_t offsetX, int32_t offsetY) {
    auto s = boost::make_shared<CScriptImg>();
    s->img_key = key;
    s->img_wait = wait;
    s->img_offset_x = offsetX;
    s->img_offset_y = offsetY;
    return s;
}

// Sets both the pull and its limit, so the step also restarts the fall speed.
Step gravity(double pull, double limit) {
    auto s = boost::make_shared<CScriptMove>();
    s->grav_y = pull;
    s->grav_y_disable = false;
    s->grav_y_limit = limit;
    s->grav_y_limit_disable = false;
    return s;
}

// Gravity is left alone: a velocity step does not stop a fall in progress.
Step velocity(double vx, double vy) {
    auto s = boost::make_shared<CScriptMove>();
    s->move_x = vx;
    s->move_x_disable = false;
    s->move_y = vy;
    s->move_y_disable = false;
    return s;
}

// Only x is enabled, so a walk step keeps whatever vertical speed the actor has.
Step velocityX(double vx) {
    auto s = boost::make_shared<CScriptMove>();
    s->move_x = vx;
    s->move_x_disable = false;
    return s;
}

// The box is stored as the actor faces right; the step mirrors it when the
// actor is turned.
Step hitBox(int32_t group, BoxEdges edges, int32_t target) {
    auto s = boost::make_shared<CScriptHit>();
    s->group = group;
    s->x1 = edges.left, s->y1 = edges.top, s->x2 = edges.right, s->y2 = edges.bottom;
    s->target_group = target;
    return s;
}

// An off step keeps the other fields at their defaults; only the group matters.
Step hitBoxOff(int32_t group) {
    auto s = boost::make_shared<CScriptHit>();
    s->disable = true;
    s->group = group;
    return s;
}

// Step 0 starts the motion from its top; a loop that skips a one-time set-up
// step names the step after it.
Step jump(const std::string& motion, int32_t step) {
    auto s = boost::make_shared<CScriptTransition>();
    s->motion = motion;
    s->step = step;
    return s;
}

// The name is looked up in the sound-effect table when the step runs.
Step sound(const std::string& name) {
    auto s = boost::make_shared<CScriptSE>();
    s->name = name;
    return s;
}

// The function is looked up in the actor's script when the step runs.
Step call(const std::string& function) {
    auto s = boost::make_shared<CScriptXylo>();
    s->function_name = function;
    return s;
}

// The type is the platform's blend mode number, stored as it is.
Step blend(int32_t type, int32_t factor, int32_t delta) {
    auto s = boost::make_shared<CScriptBlend>();
    s->type = type, s->factor = factor, s->dynamic_factor = delta;
    return s;
}

// Both axes alike, so the picture keeps its proportions while it grows.
Step grow(double scale, double perFrame) {
    auto s = boost::make_shared<CScriptScaling>();
    s->x = s->y = scale;
    s->x_disable = s->y_disable = false;
    s->dynamic_x = s->dynamic_y = perFrame;
    s->dynamic_x_disable = s->dynamic_y_disable = false;
    return s;
}

// Sets the angle only, so a spin already running goes on from it.
Step rotation(double degrees) {
    auto s = boost::make_shared<CScriptRotation>();
    s->z = degrees;
    s->z_disable = false;
    return s;
}

// Sets the turn per frame only, from whatever angle the actor has.
Step spin(double degreesPerFrame) {
    auto s = boost::make_shared<CScriptRotation>();
    s->dynamic_z = degreesPerFrame;
    s->dynamic_z_disable = false;
    return s;
}

// The exit step has no fields; the actor manager removes the actor after it.
Step leave() { return boost::make_shared<CScriptExit>(); }

}  // namespace pitvane::engine::steps
