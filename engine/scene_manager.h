// CSceneManager: runs the game as a sequence of scenes and owns the frame
// signal. A scene is a script under "data/scene/"; its code value is the
// scene object, whose "init" runs once when the scene starts and whose
// "passive" runs once per frame. The frame signal's slots are grouped by
// layer and run in ascending layer; the manager keeps at most one slot per
// layer (adding one replaces the old). Other parts connect ungrouped one-shot
// slots at the back, from any thread (the signal locks itself).
#pragma once
#include <functional>
#include <string>

#include <boost/signals2/signal.hpp>
#include <boost/unordered_map.hpp>

#include "engine/script/script_host.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

namespace pitvane::engine {

class CSceneManager {
 public:
  using FrameSignal = boost::signals2::signal<void(), boost::signals2::optional_last_value<void>, int>;

  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // scene_manager_binding.cpp
  static CSceneManager& instance();
  ~CSceneManager();

  // Drops the old scene, collects fully, loads "data/scene/" + name +
  // ".xylo" and calls its "init" with the manager; an exception is printed.
  void changeScene(const std::string& name);
  // The same for the game's first scene, which must be there and run: the
  // program ends otherwise (CScriptHost::Need::required).
  void startFirstScene(const std::string& name);
  // Once per frame: the frame signal, then the scene's "passive".
  void update();

  void addSlotActorUpdate(int layer);
  void addSlotActorRender(int layer, bool sort, int high, int low);
  void addSlotMapRender(int layer, int layerBegin, int layerEnd);
  void removeSlot(int layer);
  // Disconnects every slot of the signal, other parts' one-shot slots too.
  void clearSlot();

  // An ungrouped slot at the back that disconnects itself after one run.
  void connectOneShot(std::function<void()> work);
  // The manager's slot at `layer`, replacing the one there: what the three
  // add methods connect.
  void addSlot(int layer, std::function<void()> work);

  const ScriptValue& scene() const { return scene_; }

 private:
  CSceneManager() = default;
  void enterScene(const std::string& name, CScriptHost::Need need);

  FrameSignal frameSignal_;
  ScriptValue scene_;
  boost::unordered_map<int, boost::signals2::connection> slots_;
};

}  // namespace pitvane::engine
