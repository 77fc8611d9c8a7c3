// Arbitrary bytes as the settings file "config.dat". Whatever it holds, the
// read gives two flags (a malformed file gives both false, never an error)
// and a screen geometry the platform can start with.
#include "engine/settings.h"
#include "fuzz_support.h"
#include "game_data_support.h"

using namespace pitvane::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_game::writeFile("config.dat", data, size);
  DisplaySettings display = readDisplaySettings("config.dat");
  ScreenGeometry screen = screenGeometry(SystemSettings{}, display);
  if (screen.width <= 0 || screen.height <= 0 || screen.drawX2 > screen.width) __builtin_trap();
  return 0;
}
