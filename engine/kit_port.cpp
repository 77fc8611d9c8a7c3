// Every call forwards to the platform layer as it is; the only work here is
// turning the engine's std::string paths into the layer's C strings, and
// naming an image or sound that fails to load (load_report.h).
#include "engine/kit_port.h"

#include "engine/load_report.h"
#include "platform/draw/draw.h"
#include "platform/files/file.h"
#include "platform/draw/graph.h"
#include "platform/sound/sound.h"

namespace pitvane::engine {

namespace pf = pitvane::platform;

// Each path reaches the layer as path.c_str(), which stays valid for the whole call because the
// caller's string outlives it; the path itself is passed on unchanged.
int64_t KitPort::fileSize(const std::string& path) { return pf::fileSize(path.c_str()); }
std::optional<std::vector<uint8_t>> KitPort::readWholeFile(const std::string& path) {
  return pf::readWholeFile(path.c_str());
}
int KitPort::fileOpen(const std::string& path) { return pf::fileOpen(path.c_str()); }
int KitPort::fileReadLine(char* buffer, int bufferSize, int handle) {
  return pf::fileReadLine(buffer, bufferSize, handle);
}
int KitPort::fileAtEnd(int handle) { return pf::fileAtEnd(handle); }
int KitPort::fileClose(int handle) { return pf::fileClose(handle); }

// The layer's graph handle goes to reportIfFailed together with the path that produced it, and
// whatever reportIfFailed returns is what the caller gets.
int KitPort::loadGraph(const std::string& path) { return reportIfFailed(pf::loadGraph(path.c_str()), path); }
// A derived graph has no file path to name, so its result is returned as it stands, without
// reportIfFailed.
int KitPort::deriveGraph(int x, int y, int width, int height, int source) {
  return pf::deriveGraph(x, y, width, height, source);
}
int KitPort::getGraphSize(int graph, int* width, int* height) { return pf::getGraphSize(graph, width, height); }
int KitPort::deleteGraph(int graph) { return pf::deleteGraph(graph); }
int KitPort::deleteSharingGraph(int graph) { return pf::deleteSharingGraph(graph); }
int KitPort::setDrawBlendMode(int mode, int param) { return pf::setDrawBlendMode(mode, param); }
int KitPort::setDrawSampling(int mode) { return pf::setDrawSampling(mode); }
int KitPort::drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                           bool transparent) {
  return pf::drawQuadGraph(x1, y1, x2, y2, x3, y3, x4, y4, graph, transparent);
}

int KitPort::setSoundDataMode(int mode) { return pf::setSoundDataMode(mode); }
// Same as loadGraph: playBuffers and unionHandle pass through untouched, and only the handle and
// the path go to reportIfFailed.
int KitPort::loadSound(const std::string& path, int playBuffers, int unionHandle) {
  return reportIfFailed(pf::loadSound(path.c_str(), playBuffers, unionHandle), path);
}
int KitPort::setSoundLoopTarget(int frames, int sound) { return pf::setSoundLoopTarget(frames, sound); }
int KitPort::setSoundLoopEnd(int frames, int sound) { return pf::setSoundLoopEnd(frames, sound); }
int64_t KitPort::getSoundTotalFrames(int sound) { return pf::getSoundTotalFrames(sound); }
int KitPort::playSound(int sound, int playType, bool fromStart) { return pf::playSound(sound, playType, fromStart); }
int KitPort::stopSound(int sound) { return pf::stopSound(sound); }
int KitPort::setSoundVolume(int volume, int sound) { return pf::setSoundVolume(volume, sound); }

// The base class already forwards everything, so the platform kit is simply
// an instance of it.
KitPort& platformKit() {
  // A function-local static, so it is built on the first call and every later caller gets that
  // same object; C++ makes that first construction happen once even with concurrent callers.
  static KitPort kit;
  return kit;
}

// An empty root leaves the relative path as it is; otherwise exactly one slash joins the two, e.g.
// root "data" and "chars/a.png" give "data/chars/a.png".
std::string gamePath(const std::string& root, const std::string& relative) {
  return root.empty() ? relative : root + "/" + relative;
}

}  // namespace pitvane::engine
