// What the game-data fuzz targets share: the fatal data-error path turned
// into an exception they catch (a malformed file ending the program is an
// expected result, so it must be reachable without the process ending), a
// kit that hands out graph and sound handles without a window or audio
// device and serves one file's bytes from memory, and writing an input to a
// file for the readers that open files by path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit_port.h"

namespace fuzz_game {

// Thrown by the installed data-error handler in place of ending the process.
struct DataErrorEnded {
  std::string file, problem;
};

// Installs the handler that throws DataErrorEnded (once per process).
void installDataErrorHandler();

// Files come from disk through the platform (the base kit), except `servedPath`,
// whose size and whole contents are `served`. Graphs and sounds are handles
// counted from 1; a graph made by loadGraph is 64 x 64, a derived one its
// given size. Draw calls are counted, not performed.
class FuzzKit : public pitvane::engine::KitPort {
 public:
  std::string servedPath;
  std::vector<uint8_t> served;
  std::size_t draws = 0;

  int64_t fileSize(const std::string& path) override;
  std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) override;
  int loadGraph(const std::string& path) override;
  int deriveGraph(int x, int y, int width, int height, int source) override;
  int getGraphSize(int graph, int* width, int* height) override;
  int deleteGraph(int graph) override;
  int deleteSharingGraph(int graph) override;
  int setDrawBlendMode(int mode, int param) override;
  int setDrawSampling(int mode) override;
  int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                    bool transparent) override;
  int setSoundDataMode(int mode) override;
  int loadSound(const std::string& path, int playBuffers, int unionHandle) override;
  int setSoundLoopTarget(int frames, int sound) override;
  int setSoundLoopEnd(int frames, int sound) override;
  int64_t getSoundTotalFrames(int sound) override;
  int playSound(int sound, int playType, bool fromStart) override;
  int stopSound(int sound) override;
  int setSoundVolume(int volume, int sound) override;

 private:
  std::vector<std::pair<int, int>> graphSizes_;  // by handle - 1
};

// Writes `size` bytes to `path` (relative to the work directory fuzz/run
// starts the target in), making its folders; traps when it cannot.
void writeFile(const std::string& path, const uint8_t* data, std::size_t size);

}  // namespace fuzz_game
