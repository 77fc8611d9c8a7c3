// Motions written in code, the way an editor would save them: the demo's
// asset tool, the engine's test fixtures and the benchmarks build their
// presets from these steps and hand them to the archive writer. Each function
// makes one new step and sets only the fields it names; every other field
// keeps the step's default (its "disable" flag set, so the step leaves that
// value alone).
#pragma once
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "engine/actor/script_steps.h"

namespace pitvane::engine::steps {

using Step = boost::shared_ptr<IScript>;

// A hit box's edges relative to the actor's position (y grows downward).
struct BoxEdges {
  int32_t left, top, right, bottom;
};

// Shows the texture `key` for `wait` frames; the point (offsetX, offsetY) of
// the picture sits at the actor's position.
Step image(const std::string& key, int32_t wait, int32_t offsetX = 0, int32_t offsetY = 0);
// Downward gravity of `pull` per frame, up to a falling speed of `limit`.
Step gravity(double pull, double limit);
// A velocity in both axes.
Step velocity(double vx, double vy);
// A horizontal velocity; the vertical one stays as it is.
Step velocityX(double vx);
// Switches box `group` on with `edges`, aimed at the boxes of group `target`.
Step hitBox(int32_t group, BoxEdges edges, int32_t target);
// Switches box `group` off.
Step hitBoxOff(int32_t group);
// Goes on at step `step` of `motion`.
Step jump(const std::string& motion, int32_t step = 0);
// Plays the sound effect `name`.
Step sound(const std::string& name);
// Calls `function` of the actor's script with the actor.
Step call(const std::string& function);
// Blend mode `type` at `factor`, changing by `delta` each frame.
Step blend(int32_t type, int32_t factor, int32_t delta);
// Scales both axes to `scale`, growing by `perFrame` each frame.
Step grow(double scale, double perFrame);
// Turns the picture to `degrees`.
Step rotation(double degrees);
// Turns the picture by `degreesPerFrame` each frame.
Step spin(double degreesPerFrame);
// The actor leaves.
Step leave();

}  // namespace pitvane::engine::steps
