// Arbitrary text as an actor preset archive ("/code/preset.act"). A refused
// archive ends the program with its problem, as the actor library does; an
// accepted one must write back to text that reads to the same preset, and
// looking up the motions its transitions name either finds them or ends in
// the one data-error path.
#include <string>

#include "engine/actor/actor_preset.h"
#include "engine/process_exit.h"
#include "fuzz_support.h"
#include "game_data_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_game::installDataErrorHandler();
  const std::string text(fuzz_text(data, size));
  try {
    actorPreset preset;
    preset.archiveFile = "data/actor/fuzz/code/preset.act";
    std::string problem = readPresetText(text, preset);
    if (!problem.empty()) pitvane::engine::endWithDataError(preset.archiveFile, problem);
    const std::string written = writePresetText(preset);
    actorPreset again;
    if (!readPresetText(written, again).empty()) __builtin_trap();
    if (writePresetText(again) != written) __builtin_trap();
    for (const auto& [name, motion] : preset.motion_map)
      for (const auto& step : motion)
        if (auto* jump = dynamic_cast<const CScriptTransition*>(step.get())) (void)preset.motion(jump->motion);
  } catch (const fuzz_game::DataErrorEnded& ended) {
    if (ended.file.empty() || ended.problem.empty()) __builtin_trap();
  }
  return 0;
}
