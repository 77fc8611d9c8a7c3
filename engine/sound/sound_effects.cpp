// Loading the sound effects: decoded into memory at load (data mode 0), since
// effects are short and play often; three voices each, so an effect can
// overlap itself.
#include "engine/sound/sound_effects.h"

#include "engine/kit_port.h"
#include "engine/sound/define_file.h"

namespace pitvane::engine {

SoundEffectTable loadSoundEffectTable() { return loadSoundEffectTable(platformKit(), ""); }

SoundEffectTable loadSoundEffectTable(KitPort& kit, const std::string& root) {
  SoundEffectTable table;
  kit.setSoundDataMode(0);
  readDefineFile(kit, gamePath(root, "data/se/define.txt"), 2, [&](const std::vector<std::string>& fields) {
    table[fields[1]] = kit.loadSound(gamePath(root, "data/se/" + fields[0]), 3, -1);
  });
  return table;
}

}  // namespace pitvane::engine
