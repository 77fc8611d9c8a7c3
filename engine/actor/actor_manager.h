// CActorManager: owns every live actor. Actors are created from presets
// into pool blocks, kept in one intrusive list (the order of updates,
// draws and hit-test results), updated and drawn through the scene
// manager's slots, removed after the update in which they asked to leave,
// and tested against each other's hit boxes.
//
// init() and an actor that leaves turn the actor into an empty actor in its
// block and give the block back to the pool, and every block ever allocated
// is kept (one pool for the whole run), so script values naming such actors
// never read freed memory. A walk over the list stops when the
// list is reset under it (a script calling init).
#pragma once
#include <cstdint>
#include <string>

#include <boost/intrusive/list.hpp>

#include "engine/actor/actor.h"
#include "engine/actor/actor_pool.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CActorManager {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // actor_manager_binding.cpp
  static CActorManager& instance();
  ~CActorManager();

  void init();
  // A new actor at the back of the list, or null when the library has no
  // such preset.
  CActor* add(const std::string& preset, const std::string& motion, int32_t layer);
  // The same, placed at (`dx`, `dy`) from `parent` and facing as `turn`
  // says: 0 as the parent faces, 2 mirrored, anything else unmirrored.
  CActor* addFrom(const CActor& parent, const std::string& preset, const std::string& motion, double dx, double dy,
                  int32_t layer, int32_t turn);
  void update();
  void render(bool sort, int32_t high, int32_t low);
  // The actors (or HitResults with positions) that `self`'s box `index`
  // hits, as a new Array in list order.
  ScriptValue hitActors(const CActor& self, int index);
  ScriptValue hitPositions(const CActor& self, int index);
  ScriptValue allActors() const;

  int32_t count = 0;
  const ActorPool& pool() const { return pool_; }
  using ActorList = boost::intrusive::list<CActor, boost::intrusive::constant_time_size<false>>;
  const ActorList& actors() const { return list_; }

 private:
  CActorManager();
  void destroy(CActor& actor);
  template <class Visit>
  void forEachHit(const CActor& self, int index, Visit visit);

  ActorPool pool_;
  ActorList list_;
  // Advanced by init(): a walk that sees it change stops.
  uint64_t generation_ = 0;
  // The actor whose update the walk is running: an init() meanwhile unlinks
  // it, and the walk gives its block back once the update returns.
  CActor* updating_ = nullptr;
};

}  // namespace pitvane::engine
