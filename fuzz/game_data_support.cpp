/*
 * Turns the engine's data-error handler into a thrown DataErrorEnded, implements FuzzKit's file,
 * graph and sound calls, and writes input bytes to disk. FuzzKit answers servedPath from memory
 * and passes other paths on to KitPort; graph handles index graphSizes_, and sound handles share
 * one counter with draws.
 */
#include "game_data_support.h"

#include <cstdio>
#include <filesystem>

#include "engine/process_exit.h"

namespace fuzz_game {

namespace {
[[noreturn]] void throwDataError(const std::string& file, const std::string& problem) {
  throw DataErrorEnded{file, problem};
}
}  // namespace

void installDataErrorHandler() { pitvane::engine::setDataErrorHandler(throwDataError); }

int64_t FuzzKit::fileSize(const std::string& path) {
  return path == servedPath ? int64_t(served.size()) : KitPort::fileSize(path);
}
std::optional<std::vector<uint8_t>> FuzzKit::readWholeFile(const std::string& path) {
  if (path == servedPath) return served;
  return KitPort::readWholeFile(path);
}

// Handles never run out in a real kit either; sizes are kept so that the
// map's image layers see a plausible graph.
int FuzzKit::loadGraph(const std::string&) {
  // The handle is the count after the push, so handles run 1, 2, 3 and handle h reads
  // graphSizes_[h - 1].
  graphSizes_.push_back({64, 64});
  return int(graphSizes_.size());
}
int FuzzKit::deriveGraph(int, int, int width, int height, int source) {
  // Accepts only handles already given out: with two graphs, a source of 0 or 3 returns -1 and
  // records nothing.
  if (source <= 0 || std::size_t(source) > graphSizes_.size()) return -1;
  graphSizes_.push_back({width, height});
  return int(graphSizes_.size());
}
int FuzzKit::getGraphSize(int graph, int* width, int* height) {
  if (graph <= 0 || std::size_t(graph) > graphSizes_.size()) return -1;
  *width = graphSizes_[std::size_t(graph) - 1].first;
  *height = graphSizes_[std::size_t(graph) - 1].second;
  return 0;
}
int FuzzKit::deleteGraph(int) { return 0; }
int FuzzKit::deleteSharingGraph(int) { return 0; }
int FuzzKit::setDrawBlendMode(int, int) { return 0; }
int FuzzKit::setDrawSampling(int) { return 0; }
int FuzzKit::drawQuadGraph(int, int, int, int, int, int, int, int, int, bool) {
  ++draws;
  return 0;
}
int FuzzKit::setSoundDataMode(int) { return 0; }
// Shares the counter with drawQuadGraph, so after two draws the next sound is 3, and every sound
// handle is distinct and nonzero.
int FuzzKit::loadSound(const std::string&, int, int) { return int(++draws); }
int FuzzKit::setSoundLoopTarget(int, int) { return 0; }
int FuzzKit::setSoundLoopEnd(int, int) { return 0; }
int64_t FuzzKit::getSoundTotalFrames(int) { return 88200; }
int FuzzKit::playSound(int, int, bool) { return 0; }
int FuzzKit::stopSound(int) { return 0; }
int FuzzKit::setSoundVolume(int, int) { return 0; }

void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
  std::filesystem::path file(path);
  // Makes the folders first, since fopen does not create them.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) __builtin_trap();
  if (size && std::fwrite(data, 1, size, out) != size) __builtin_trap();
  std::fclose(out);
}

}  // namespace fuzz_game
