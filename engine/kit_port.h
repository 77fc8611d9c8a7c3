// The platform calls the map and sound code make, behind one interface. The
// engine runs on platformKit(), which forwards each call to the platform
// layer unchanged; tests substitute a kit that records the calls and hands
// out graph and sound handles in creation order.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pitvane::engine {

class KitPort {
 public:
  virtual ~KitPort() = default;

  // Files: whole files for maps, lines for the define tables.
  virtual int64_t fileSize(const std::string& path);
  virtual std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path);
  virtual int fileOpen(const std::string& path);
  virtual int fileReadLine(char* buffer, int bufferSize, int handle);
  virtual int fileAtEnd(int handle);
  virtual int fileClose(int handle);

  // Graphs and drawing.
  virtual int loadGraph(const std::string& path);
  virtual int deriveGraph(int x, int y, int width, int height, int source);
  virtual int getGraphSize(int graph, int* width, int* height);
  virtual int deleteGraph(int graph);
  virtual int deleteSharingGraph(int graph);
  virtual int setDrawBlendMode(int mode, int param);
  virtual int setDrawSampling(int mode);
  virtual int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                            bool transparent);

  // Sounds.
  virtual int setSoundDataMode(int mode);
  virtual int loadSound(const std::string& path, int playBuffers, int unionHandle);
  virtual int setSoundLoopTarget(int frames, int sound);
  virtual int setSoundLoopEnd(int frames, int sound);
  virtual int64_t getSoundTotalFrames(int sound);
  virtual int playSound(int sound, int playType, bool fromStart);
  virtual int stopSound(int sound);
  virtual int setSoundVolume(int volume, int sound);
};

// A file open through a kit, closed when it goes out of scope, so that a
// reader that returns early or is unwound (a data-error handler that
// throws, as the fuzz targets' does) leaves nothing in the platform's file
// table.
class KitFile {
 public:
  KitFile(KitPort& kit, const std::string& path) : kit_(kit), handle_(kit.fileOpen(path)) {}
  ~KitFile() {
    if (handle_ > 0) kit_.fileClose(handle_);
  }
  KitFile(const KitFile&) = delete;
  KitFile& operator=(const KitFile&) = delete;

  bool isOpen() const { return handle_ > 0; }
  int handle() const { return handle_; }

 private:
  KitPort& kit_;
  int handle_;
};

// The kit the running engine uses: the platform layer itself.
KitPort& platformKit();

// A game data path: `relative` (such as "data/se/define.txt") under the game
// folder `root`, or as it is when the root is empty: the running engine's
// game folder is its working directory, and paths stay relative to it.
std::string gamePath(const std::string& root, const std::string& relative);

}  // namespace pitvane::engine
