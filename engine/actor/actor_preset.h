// actorPreset: one actor folder's definition (motions of shared steps, the
// texture table, the command table, the actor's script) and its archive
// form, the top-level element "Preset" of "/code/preset.act" (class version
// 2; version 1 archives lack "xylo_passive").
#pragma once
#include <list>
#include <string>
#include <vector>

#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "engine/actor/script_steps.h"
#include "engine/data/class_version.h"
#include "engine/data/ordered_map.h"
#include "engine/input/command.h"
#include "runtime/core/value.h"

using Motion = std::vector<boost::shared_ptr<IScript>>;

struct actorPreset {
  boost::unordered_map<std::string, Motion> motion_map;
  boost::unordered_map<std::string, int> textures;
  pitvane::engine::CCommand commandTable;
  ScriptValue scriptCode;
  double tex_scale = 1.0;
  bool xylo_passive = false;
  std::list<std::string> texture_list;
  // The archive the preset came from, named by the data errors it causes.
  std::string archiveFile;

  // The motion `name`; an unknown motion is a fatal data error naming the
  // preset's archive.
  const Motion& motion(const std::string& name) const;

  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    pitvane::engine::archive::requireKnownVersion<actorPreset>(version);
    ar& boost::serialization::make_nvp("motion_map", motion_map);
    ar& boost::serialization::make_nvp("tex_scale", tex_scale);
    ar& boost::serialization::make_nvp("texture_list", texture_list);
    if (version >= 2) ar& boost::serialization::make_nvp("xylo_passive", xylo_passive);
  }
};

BOOST_CLASS_VERSION(actorPreset, 2)

// Reads a preset archive's text; returns the problem (a malformed archive, a
// missing step, a hit group or a transition step out of range) or an empty
// string.
std::string readPresetText(const std::string& text, actorPreset& preset);
// The archive text of a preset (tests and tools generate fixtures with it).
std::string writePresetText(const actorPreset& preset);
