// A kit for tests: files are read for real (fixtures on disk), while graphs
// and sounds are handed out in creation order from 1 and every graph, draw
// and sound call is recorded as one line of text. Paths containing "missing"
// fail to load, as an absent file would.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/kit_port.h"

namespace pitvane::engine::test {

// Stands in for the kit port without a display or audio device. Handles come from counters, and
// failures return -1. Most calls append one text line to `calls`. deriveGraph, getGraphSize and
// getSoundTotalFrames add no line, so `calls` shows nothing of them.
class RecordingKit : public KitPort {
 public:
  // One line per recorded call, in call order. Tests either compare the whole vector or clear it
  // to look only at the calls after some point.
  std::vector<std::string> calls;
  // Filled by loadGraph (from imageSizes) and by deriveGraph. getGraphSize answers -1 for any
  // handle that is not here.
  std::map<int, std::pair<int, int>> graphSizes;          // by handle
  // Matched against the end of the loaded path. The map iterates in key order, so when several
  // endings match, the bytewise largest key is written last and wins. For "x/ab.png", the keys
  // "ab.png" and "b.png" both match, and the size for "b.png" is kept.
  std::map<std::string, std::pair<int, int>> imageSizes;  // by file name ending
  int64_t soundFrames = 88200;
  // loadGraph and deriveGraph share one counter. A failed load or derive takes no number, so the
  // next success gets the same handle it would have got.
  int nextGraph = 1, nextSound = 1;

  int loadGraph(const std::string& path) override {
    // The check runs on the whole path, folders included, and before a handle is taken.
    if (path.find("missing") != std::string::npos) return record(-1, "loadGraph " + fileName(path));
    int handle = nextGraph++;
    for (const auto& [ending, size] : imageSizes)
      if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
        graphSizes[handle] = size;
    return record(handle, "loadGraph " + fileName(path));
  }
  // The first two arguments are ignored. The derived graph gets the size it was asked for, not a
  // size taken from the source.
  int deriveGraph(int, int, int w, int h, int source) override {
    if (source <= 0) return -1;
    graphSizes[nextGraph] = {w, h};
    return nextGraph++;
  }
  // On -1 the outputs are left untouched, so callers keep whatever they held before.
  int getGraphSize(int graph, int* w, int* h) override {
    auto it = graphSizes.find(graph);
    if (it == graphSizes.end()) return -1;
    *w = it->second.first;
    *h = it->second.second;
    return 0;
  }
  int deleteGraph(int graph) override { return record(0, "deleteGraph " + std::to_string(graph)); }
  int deleteSharingGraph(int graph) override { return record(0, "deleteSharingGraph " + std::to_string(graph)); }
  int setDrawBlendMode(int mode, int param) override {
    return record(0, "blend " + std::to_string(mode) + " " + std::to_string(param));
  }
  int setDrawSampling(int mode) override { return record(0, "sampling " + std::to_string(mode)); }
  // For example, a 10-pixel square of graph 3 drawn transparent gives "quad 0 0 10 0 10 10 0 10 g3
  // t".
  int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                    bool transparent) override {
    std::string line = "quad";
    for (int v : {x1, y1, x2, y2, x3, y3, x4, y4}) line += " " + std::to_string(v);
    line += " g" + std::to_string(graph) + (transparent ? " t" : "");
    return record(0, line);
  }

  int setSoundDataMode(int mode) override { return record(0, "soundDataMode " + std::to_string(mode)); }
  int loadSound(const std::string& path, int buffers, int unionHandle) override {
    // The handle is chosen before the line is built, so the line ends with it. For example,
    // "loadSound title.ogg 3 -1 -> 1", or "-> -1" for a missing file.
    int handle = path.find("missing") != std::string::npos ? -1 : nextSound++;
    return record(handle, "loadSound " + fileName(path) + " " + std::to_string(buffers) + " " +
                              std::to_string(unionHandle) + " -> " + std::to_string(handle));
  }
  int setSoundLoopTarget(int frames, int sound) override {
    return record(0, "loopTarget " + std::to_string(frames) + " s" + std::to_string(sound));
  }
  int setSoundLoopEnd(int frames, int sound) override {
    return record(0, "loopEnd " + std::to_string(frames) + " s" + std::to_string(sound));
  }
  // Every sound reports the same length, whatever handle is asked.
  int64_t getSoundTotalFrames(int) override { return soundFrames; }
  int playSound(int sound, int type, bool fromStart) override {
    return record(
        0, "play s" + std::to_string(sound) + " type " + std::to_string(type) + (fromStart ? " from start" : ""));
  }
  int stopSound(int sound) override { return record(0, "stop s" + std::to_string(sound)); }
  int setSoundVolume(int volume, int sound) override {
    return record(0, "volume " + std::to_string(volume) + " s" + std::to_string(sound));
  }

  // The recorded lines that start with `prefix`.
  std::vector<std::string> only(const std::string& prefix) const {
    // compare(0, n, prefix) looks only at the first n characters. A line shorter than the prefix
    // never matches, and an empty prefix returns every line.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }

 private:
  // Takes the result to return, so that each override can log a line and return its value in one
  // statement.
  int record(int result, std::string line) {
    calls.push_back(std::move(line));
    return result;
  }
  // For a path with no slash, npos + 1 wraps to 0 and the whole path is kept. Backslashes are not
  // split on.
  static std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }
};

}  // namespace pitvane::engine::test
