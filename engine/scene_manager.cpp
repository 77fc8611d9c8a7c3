// Scene changes and the frame signal.
#include "engine/scene_manager.h"

#include "runtime/object/full_collection.h"
#include "engine/scene_slots.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/script/script_host.h"

namespace pitvane::engine {

CSceneManager& CSceneManager::instance() {
  static CSceneManager manager;
  return manager;
}

// The connections are not scoped: forgetting them disconnects nothing, the
// signal's own destruction does.
CSceneManager::~CSceneManager() {
  slots_.clear();
  scene_.reset();
}

// The host's code value is the old scene's too: both go before the full
// collection so the old scene's objects are reclaimed by it. An exception
// left by the new scene's top level is reported together with one from
// "init" (the first one raised wins).
void CSceneManager::enterScene(const std::string& name, CScriptHost::Need need) {
  scene_.reset();
  CScriptHost::instance().releaseResult();
  full_gc();
  CScriptHost::instance().load("data/scene/" + name + ".xylo", need);
  scene_ = CScriptHost::instance().result();
  callScript(scriptMember(scene_, "init"), scene_, {singletonValue<CSceneManager>()});
  printPendingException();
}

// A later scene that is missing runs as a scene without "init" and
// "passive": its errors are the script's to mend, which changed to it.
void CSceneManager::changeScene(const std::string& name) { enterScene(name, CScriptHost::Need::optional); }

void CSceneManager::startFirstScene(const std::string& name) { enterScene(name, CScriptHost::Need::required); }

void CSceneManager::update() {
  frameSignal_();
  callScript(scriptMember(scene_, "passive"), scene_, {singletonValue<CSceneManager>()});
  printPendingException();
}

void CSceneManager::addSlot(int layer, std::function<void()> work) {
  removeSlot(layer);
  slots_[layer] = frameSignal_.connect(layer, std::move(work), boost::signals2::at_back);
}

void CSceneManager::addSlotActorUpdate(int layer) { addSlot(layer, makeActorUpdateSlot()); }

void CSceneManager::addSlotActorRender(int layer, bool sort, int high, int low) {
  addSlot(layer, makeActorRenderSlot(sort, high, low));
}

void CSceneManager::addSlotMapRender(int layer, int layerBegin, int layerEnd) {
  addSlot(layer, makeMapRenderSlot(layerBegin, layerEnd));
}

void CSceneManager::removeSlot(int layer) {
  auto found = slots_.find(layer);
  if (found == slots_.end()) return;
  found->second.disconnect();
  slots_.erase(found);
}

void CSceneManager::clearSlot() {
  frameSignal_.disconnect_all_slots();
  slots_.clear();
}

// Disconnecting before the work runs: work that connects another one-shot
// slot (or clears the signal) must not see this one again.
void CSceneManager::connectOneShot(std::function<void()> work) {
  frameSignal_.connect_extended(
      [work = std::move(work)](const boost::signals2::connection& self) {
        self.disconnect();
        work();
      },
      boost::signals2::at_back);
}

}  // namespace pitvane::engine
