// The demo game's actor presets and command tables, built with the engine's
// own preset and command types and written by its archive writer.
#pragma once
#include <string>
#include <vector>

namespace pitvane::demo_assets {

struct ArchiveFile {
  std::string path;  // relative to the game folder
  std::string text;
};

// preset.act of every actor folder, and the hero's command.dat.
std::vector<ArchiveFile> demoArchives();

}  // namespace pitvane::demo_assets
