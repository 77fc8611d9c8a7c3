// CActorLibrary: the presets of every actor folder by name, and the sound
// effects by name. Filled once at start-up; afterwards only loadXylo changes
// a preset. Presets are never removed while actors point at them.
#pragma once
#include <string>
#include <unordered_map>

#include <boost/unordered_map.hpp>

#include "engine/actor/actor_preset.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CActorLibrary {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // actor_library_binding.cpp
  static CActorLibrary& instance();

  void addPreset(const std::string& name, const actorPreset& preset);
  // Deletes the preset's graphs, then the preset.
  void erasePreset(const std::string& name);
  void setCommand(const std::string& name, const CCommand& table);
  void loadTextures();
  // Reloads the preset's script: "script.xylo" on disk, else "code.byte"
  // through the platform. A name without a preset changes nothing.
  void loadXylo(const std::string& name);
  void loadSoundEffects();
  // Every folder of "data/actor/" in name order (ASCII, ignoring case).
  void loadFolders();

  const actorPreset* find(const std::string& name) const;
  // The effect's sound handle, -1 when unknown.
  int soundEffect(const std::string& name) const;

  boost::unordered_map<std::string, actorPreset> presets;
  std::unordered_map<std::string, int> soundEffects;

 private:
  CActorLibrary() = default;
  void loadFolder(const std::string& name);
};

}  // namespace pitvane::engine
