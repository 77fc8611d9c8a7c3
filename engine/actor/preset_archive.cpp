// The preset archive: reading and writing "Preset" with the step classes
// exported under their own names, and the checks the library cannot make
// (indices that the steps later use must lie inside the actor's tables).
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include "engine/actor/actor_preset.h"
#include "engine/data/archive_io.h"
#include "engine/process_exit.h"
#include "engine/actor/hit_box.h"

BOOST_CLASS_EXPORT_IMPLEMENT(CScriptImg)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptMove)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptHit)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptScaling)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptRotation)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptBlend)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptTransition)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptSE)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptXylo)
BOOST_CLASS_EXPORT_IMPLEMENT(CScriptExit)

namespace {

bool validGroup(int32_t group) { return group >= 0 && group < kHitBoxCount; }

// Steps index the actor's 21 boxes and the motions they jump to; an index
// outside them is refused with the file instead of being trusted at run
// time. A transition into a motion the preset lacks stays a run-time error
// (it ends the program when it runs).
std::string checkSteps(const actorPreset& preset) {
  for (const auto& [name, motion] : preset.motion_map) {
    for (const auto& step : motion) {
      if (!step) return "malformed archive (an empty step in motion \"" + name + "\")";
      if (auto* hit = dynamic_cast<const CScriptHit*>(step.get())) {
        if (!validGroup(hit->group) || !validGroup(hit->target_group))
          return "malformed archive (a hit group outside 0-20 in motion \"" + name + "\")";
      } else if (auto* jump = dynamic_cast<const CScriptTransition*>(step.get())) {
        auto target = preset.motion_map.find(jump->motion);
        if (jump->step < 0 || (target != preset.motion_map.end() && std::size_t(jump->step) > target->second.size()))
          return "malformed archive (a transition step past the end of motion \"" + jump->motion + "\")";
      }
    }
  }
  return {};
}

}  // namespace

// A refused preset keeps none of its motions, so that every step it read is
// destroyed here, with those the library dropped half read.
std::string readPresetText(const std::string& text, actorPreset& preset) {
  StepsBeingRead steps;
  std::string problem = pitvane::engine::archive::readArchiveText(text, "Preset", preset);
  if (problem.empty()) return checkSteps(preset);
  preset.motion_map.clear();
  steps.destroyLeftOver();
  return problem;
}

std::string writePresetText(const actorPreset& preset) {
  return pitvane::engine::archive::writeArchiveText("Preset", preset);
}

const Motion& actorPreset::motion(const std::string& name) const {
  auto found = motion_map.find(name);
  if (found == motion_map.end()) pitvane::engine::endWithDataError(archiveFile, "unknown motion \"" + name + "\"");
  return found->second;
}
