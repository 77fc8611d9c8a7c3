// CActor: one moving, drawable object of the game. It plays the motions of
// its preset step by step, moves with velocity, gravity and a polar move,
// collides its body box with the current map (calling script reactions on
// contact) and draws its image as a scaled, rotated, possibly mirrored
// quadrilateral through the camera. Actors live in the manager's pool blocks
// and in its intrusive list; scripts hold them as host-pointer values.
//
// Invariant: `step` lies in 0..motion->size() whenever `motion` is set
// (size meaning the motion is over).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/intrusive/list_hook.hpp>

#include "engine/actor/actor_preset.h"
#include "engine/actor/hit_box.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

namespace pitvane::engine {

class CActor : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>> {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // actor_binding.cpp
  using Filter = std::function<void(CActor&, int source, int target)>;
  // The most motion steps one update runs (stated in README.md); only a
  // motion that loops without waiting comes near it.
  static constexpr int kMaxStepsPerFrame = 10000;
  // Script angles are degrees; the polar move and the drawing use radians.
  static constexpr double kRadiansPerDegree = 0.017453292519943295;

  CActor();
  ~CActor();

  void reset();
  void update();
  void applyPendingTransition();
  void physics();
  void callReact(int index);
  void draw() const;
  // The actor's script value (a host pointer of class CActor).
  ScriptValue value() const;
  // Mirrors the actor (CActor::turn).
  void turn();
  // Asks for a switch to `target` at `position` (clamped by the caller).
  void requestMotion(const Motion* target, std::size_t position);
  // Shows `graph` for `wait` frames, anchored at the middle of its bottom
  // edge.
  void setTexture(int32_t graph, int32_t wait);
  // Puts the actor at (x, y): at once, or with `collision` as a move that
  // the next physics step makes through the map's walls.
  void setPos(double x, double y, bool collision);
  // Sets the speeds whose flags are set; vx is given as for an actor facing
  // right, so a turned actor's is mirrored.
  void setMove(bool setX, bool setY, double vx, double vy);
  // Blends with the platform's mode for a script blend type (0..7; another
  // type keeps the mode), at `value`, changing by `delta` each frame.
  void setBlend(int32_t type, int32_t value, int32_t delta);
  // Starts the polar move: `angle` in degrees (the facing does not mirror
  // it), `speed` per frame.
  void setVectorMove(double angle, double speed);
  // Turns the polar move to `angle` degrees; its speed stays.
  void setDirection(double angle);
  // Sets the scales and their per-frame changes whose flags are set.
  void setScale(bool setX, bool setY, bool setDX, bool setDY, double newX, double newY, double dx, double dy);
  // Sets the rotation (degrees) and its per-frame change where flagged.
  void setRotation(bool set, bool setDelta, double angle, double delta);
  // Draws the top-left `width` x `height` of the image unscaled at the
  // position; -1 in either switches back to the full draw.
  void setRenderLimit(int32_t width, int32_t height);
  // Skips the next `frames` updates.
  void sleepFor(int32_t frames);
  // Each following image step draws its graph through the platform's
  // hue-saturation-brightness filter with these values; clearFilter stops
  // that (the graph shown now stays).
  void setFilterHsb(int32_t p1, int32_t p2, int32_t p3, int32_t p4);
  void clearFilter();
  // Reacts to touching the map on `side` (0 floor, 1 wall, 2 ceiling) by
  // calling the preset script's member `name` (undefined when it has none).
  void setReact(std::size_t side, const std::string& name);
  // Switches to the preset's motion `name` at `position` when the next
  // update starts; with `unlessCurrent`, a switch to the current motion is
  // no switch (and cancels one asked for). False, asking nothing, when
  // `position` lies past the motion's end (its size meaning "over").
  bool transition(const std::string& name, int32_t position, bool unlessCurrent);

  const actorPreset* preset = nullptr;
  const Motion* motion = nullptr;
  std::size_t step = 0;
  int32_t wait = 0;
  double x = 0, y = 0;
  double pendingX = 0, pendingY = 0;
  int32_t layer = 0;
  bool turned = false;
  bool exitFlag = false;
  int32_t sleep = 0;
  int32_t texture = -1;
  int32_t imgX = 0, imgY = 0, imgOffsetX = 0, imgOffsetY = 0;
  int32_t renderWidth = -1, renderHeight = -1;
  double vx = 0, vy = 0;
  double gravityX = 0, gravityY = 0;
  bool limitXOn = false;
  double limitX = 0;
  bool limitYOn = false;
  double limitY = 0;
  double gravitySpeedX = 0, gravitySpeedY = 0;
  double vectorAngle = 0, vectorSpeed = 0;
  double scaleX = 1, scaleY = 1, scaleDX = 0, scaleDY = 0;
  double rotation = 0, rotationDelta = 0;
  std::array<HitBox, kHitBoxCount> hitBoxes{};
  int32_t blendMode = 0, blendParam = 255, blendDelta = 0;
  int32_t filteredGraph = -1;
  Filter filter;
  const Motion* pendingMotion = nullptr;
  std::size_t pendingStep = 0;
  std::array<ScriptValue, 3> react;
  std::array<bool, 3> hitMap{};
  ScriptValue vars;

 private:
  void deactivateBoxes();
  void collideWithMap(double dx, double dy);
};

}  // namespace pitvane::engine
