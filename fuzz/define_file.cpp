// Arbitrary bytes as both define tables: "data/se/define.txt" (sound
// effects) and "data/bgm/define.txt" (music), read through the platform's
// line reader. A loop point that is not an integer ends the program through
// the one data-error path; anything else loads, and the music table must
// hold only tracks it can play.
#include <string>

#include "engine/sound/bgm.h"
#include "engine/sound/sound_effects.h"
#include "fuzz_support.h"
#include "game_data_support.h"

using namespace pitvane::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_game::installDataErrorHandler();
  fuzz_game::writeFile("game/data/se/define.txt", data, size);
  fuzz_game::writeFile("game/data/bgm/define.txt", data, size);
  fuzz_game::FuzzKit kit;
  (void)loadSoundEffectTable(kit, "game");
  try {
    CBGM bgm(kit, "game");
    for (const auto& [name, track] : bgm.tracks()) {
      if (track.playType != 1 && track.playType != 3) __builtin_trap();
      bgm.play(name);
    }
    bgm.stop();
  } catch (const fuzz_game::DataErrorEnded& ended) {
    if (ended.file != "game/data/bgm/define.txt" || ended.problem.empty()) __builtin_trap();
  }
  return 0;
}
