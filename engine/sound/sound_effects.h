// The sound-effect table: effect name -> kit sound handle, read from
// "/data/se/define.txt" (lines "file,name") once at start-up into the actor
// library. A name listed twice keeps the later file; the earlier sound stays
// loaded.
#pragma once
#include <string>
#include <unordered_map>

namespace pitvane::engine {

class KitPort;

using SoundEffectTable = std::unordered_map<std::string, int>;

// The table of the game in the working directory, through the platform.
SoundEffectTable loadSoundEffectTable();
// The same from the game folder `root` through `kit`.
SoundEffectTable loadSoundEffectTable(KitPort& kit, const std::string& root);

}  // namespace pitvane::engine
