// The engine's fixed costs under SDL's dummy drivers: a whole run of an
// empty game up to its first frame (a fresh process each time: start-up
// happens once per process), and one frame of the loop with no actors (the
// game started once in this process).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/game.h"

namespace {

namespace fs = std::filesystem;

// An empty game: no settings, no actors, a start scene whose "passive"
// either ends the run in the first frame or does nothing.
fs::path makeEmptyGame(const std::string& name, bool exitInFirstFrame) {
  fs::path game = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::create_directories(game / "data/system");
  fs::create_directories(game / "data/scene");
  std::ofstream(game / "data/system/system.xylo") << "";
  std::ofstream(game / "data/system/global.xylo") << "";
  std::ofstream(game / "data/scene/start.xylo")
      << "init: fun(m) {}\npassive: fun(m) {" << (exitInFirstFrame ? " lib::exit(); " : "") << "}\n";
  return game;
}

void useDummyDrivers() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

void StartUpToFirstFrame(benchmark::State& state) {
  useDummyDrivers();
  fs::path game = makeEmptyGame("pitvane_bench_startup", true);
  fs::copy_file(PITVANE_PROGRAM, game / "pitvane", fs::copy_options::overwrite_existing);
  std::string program = (game / "pitvane").string();
  for (auto _ : state) {
    pid_t child = ::fork();
    if (child == 0) {
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not end with 0");
  }
  fs::remove_all(game);
}
BENCHMARK(StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void EmptyFrame(benchmark::State& state) {
  static fs::path game = [] {
    useDummyDrivers();
    fs::path folder = makeEmptyGame("pitvane_bench_frames", false);
    pitvane::engine::startGame(folder.string());
    return folder;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(pitvane::engine::runFrame());
  fs::remove_all(game);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
