// The actor list: creation, the per-frame walks and the hit tests.
#include "engine/actor/actor_manager.h"

#include <algorithm>
#include <vector>

#include "engine/actor/actor_library.h"
#include "engine/actor/hit_result.h"
#include "engine/geometry.h"
#include "runtime/library/array.h"

namespace pitvane::engine {

CActorManager& CActorManager::instance() {
  static CActorManager manager;
  return manager;
}

CActorManager::CActorManager() { init(); }

// Actors are unlinked, not destroyed: scripts may still hold them.
CActorManager::~CActorManager() { list_.clear(); }

// Every listed actor goes back to the pool as an empty actor, as one that
// leaves does, so restarting a stage reuses the blocks instead of growing the
// pool; script values naming them stay safe. The actor whose update is
// running (a script of its own called init) is given back once that update
// has returned: until then its own code may still write to it.
void CActorManager::init() {
  while (!list_.empty()) {
    CActor& actor = list_.front();
    list_.pop_front();
    if (&actor != updating_) pool_.give(&actor);
  }
  count = 0;
  ++generation_;
}

CActor* CActorManager::add(const std::string& presetName, const std::string& motionName, int32_t layer) {
  const actorPreset* preset = CActorLibrary::instance().find(presetName);
  if (!preset) return nullptr;
  const Motion& motion = preset->motion(motionName);
  CActor* actor = pool_.take();
  actor->preset = preset;
  actor->motion = &motion;
  actor->step = 0;
  actor->wait = 0;
  actor->layer = layer;
  list_.push_back(*actor);
  ++count;
  return actor;
}

// A mirrored child mirrors its offset too, so what a script places in front
// of an actor stays in front of it whichever way the actor faces.
CActor* CActorManager::addFrom(const CActor& parent, const std::string& presetName, const std::string& motionName,
                               double dx, double dy, int32_t layer, int32_t turn) {
  CActor* spawned = add(presetName, motionName, layer);
  if (!spawned) return nullptr;
  const bool turned = turn == 0 ? parent.turned : turn == 2;
  spawned->x = turned ? parent.x - dx : parent.x + dx;
  spawned->y = parent.y + dy;
  if (turned) spawned->turn();
  return spawned;
}

// The pool releases what the actor held and leaves an empty actor in its
// block: script values that still name it stay safe to use.
void CActorManager::destroy(CActor& actor) {
  list_.erase(list_.iterator_to(actor));
  --count;
  pool_.give(&actor);
}

// Actors appended during the walk are reached in the same walk; a sleeping
// actor is not looked at otherwise (its exit waits until it has woken and
// updated once more).
void CActorManager::update() {
  const uint64_t generation = generation_;
  for (auto it = list_.begin(); it != list_.end();) {
    CActor& actor = *it;
    if (actor.sleep > 0) {
      --actor.sleep;
      ++it;
      continue;
    }
    updating_ = &actor;
    actor.update();
    updating_ = nullptr;
    // The list changing under the walk means init() ran, and it unlinked
    // this actor with the rest.
    if (generation_ != generation) {
      pool_.give(&actor);
      return;
    }
    ++it;
    if (actor.exitFlag) destroy(actor);
  }
}

// With sort, the list is ordered by layer, highest first, keeping the order
// of equal layers; the order stays for the following frames.
void CActorManager::render(bool sort, int32_t high, int32_t low) {
  if (sort) list_.sort([](const CActor& a, const CActor& b) { return a.layer > b.layer; });
  auto it = list_.begin();
  while (it != list_.end() && it->layer > high) ++it;
  for (; it != list_.end() && it->layer >= low; ++it) it->draw();
}

namespace {

struct PlacedBox {
  double left, bottom, right, top;
};

PlacedBox place(const CActor& actor, const HitBox& box) {
  return {actor.x + box.left, actor.y + box.bottom, actor.x + box.right, actor.y + box.top};
}

}  // namespace

// Every other actor whose box of the target group is active, in list order;
// touching edges do not hit. The group was checked when the box was set.
template <class Visit>
void CActorManager::forEachHit(const CActor& self, int index, Visit visit) {
  const HitBox& own = self.hitBoxes[std::size_t(index)];
  const PlacedBox a = place(self, own);
  const int group = own.targetGroup;
  if (group < 0 || group >= kHitBoxCount) return;
  for (CActor& other : list_) {
    if (&other == &self || !other.hitBoxes[std::size_t(group)].active) continue;
    const PlacedBox b = place(other, other.hitBoxes[std::size_t(group)]);
    auto centre = rectOverlapCentre(a.left, a.bottom, a.right, a.top, b.left, b.bottom, b.right, b.top);
    if (centre) visit(other, *centre);
  }
}

ScriptValue CActorManager::hitActors(const CActor& self, int index) {
  ScriptValue result = new_array(0);
  Array* array = array_of(result);
  forEachHit(self, index, [&](CActor& other, const Point&) { array->push_back(other.value()); });
  return result;
}

ScriptValue CActorManager::hitPositions(const CActor& self, int index) {
  ScriptValue result = new_array(0);
  Array* array = array_of(result);
  forEachHit(self, index, [&](CActor& other, const Point& centre) {
    array->push_back(newHitResult(other.value(), centre.x, centre.y));
  });
  return result;
}

ScriptValue CActorManager::allActors() const {
  ScriptValue result = new_array(0);
  Array* array = array_of(result);
  for (const CActor& actor : list_) array->push_back(actor.value());
  return result;
}

}  // namespace pitvane::engine
