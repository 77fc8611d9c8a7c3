// Actors per frame under SDL's dummy drivers, the game started once in this
// process: 1,000 / 2,000 / 5,000 actors with a two-image looping motion, a
// vector move and a Xylo "passive" each, split into the update walk, the
// layer sort and the draw submission; 1,000 actors each testing its hit box
// from its "passive"; and 10,000 actors spawned and leaving every frame,
// with the pool's size reported to show it stops growing after warm-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "engine/actor/actor.h"
#include "engine/actor/actor_manager.h"
#include "engine/actor/actor_preset.h"
#include "engine/actor/step_builder.h"
#include "engine/game.h"

using pitvane::engine::CActor;
using pitvane::engine::CActorManager;

namespace {

namespace fs = std::filesystem;

// A 16 x 16 opaque PNG: signature, header, one compressed data chunk, end.
std::string tinyPng() {
  auto chunk = [](const std::string& type, const std::string& data) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string body = type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
  };
  std::string header = {0, 0, 0, 16, 0, 0, 0, 16, 8, 6, 0, 0, 0};
  std::string raw;
  for (int row = 0; row < 16; ++row) raw += std::string(1, '\0') + std::string(16 * 4, '\x7f');
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", "");
}

namespace steps = pitvane::engine::steps;

// One frame of a 16 x 16 picture drawn from the middle of its bottom edge.
steps::Step frame(const std::string& key) { return steps::image(key, 1, 8, 16); }

void writeActor(const fs::path& game, const std::string& name, const actorPreset& preset, const std::string& script) {
  fs::create_directories(game / "data/actor" / name / "code");
  fs::create_directories(game / "data/actor" / name / "tex");
  std::ofstream(game / "data/actor" / name / "code/preset.act") << writePresetText(preset);
  std::ofstream(game / "data/actor" / name / "code/script.xylo") << script;
  for (const std::string& texture : preset.texture_list)
    std::ofstream(game / "data/actor" / name / "tex" / texture, std::ios::binary) << tinyPng();
}

// "runner" loops over two images; "hitter" holds a box aiming at its own
// group and tests it from its "passive"; "blip" leaves in its first update.
fs::path makeActorGame() {
  fs::path game = fs::temp_directory_path() / ("pitvane_bench_actors_" + std::to_string(::getpid()));
  fs::create_directories(game / "data/system");
  fs::create_directories(game / "data/scene");
  std::ofstream(game / "data/system/system.xylo") << "";
  std::ofstream(game / "data/system/global.xylo") << "";
  std::ofstream(game / "data/scene/start.xylo") << "init: fun(m) {}\npassive: fun(m) {}\n";

  actorPreset runner;
  runner.motion_map["run"] = {frame("a.png"), frame("b.png"), steps::jump("run")};
  runner.texture_list = {"a.png", "b.png"};
  runner.xylo_passive = true;
  writeActor(game, "runner", runner, "passive: fun(actor) {}\n");

  actorPreset hitter;
  hitter.motion_map["hold"] = {steps::hitBox(0, {-8, -8, 8, 8}, 0), frame(""), steps::jump("hold")};
  hitter.xylo_passive = true;
  writeActor(game, "hitter", hitter, "passive: fun(actor) { actor.hitDetect(0); }\n");

  actorPreset blip;
  blip.motion_map["gone"] = {steps::leave()};
  writeActor(game, "blip", blip, "");
  return game;
}

CActorManager& startedManager() {
  static fs::path game = [] {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::path folder = makeActorGame();
    pitvane::engine::startGame(folder.string());
    return folder;
  }();
  return CActorManager::instance();
}

// Runners spread over 100 layers and a 640 x 480 area, each with a vector
// move of its own.
void addRunners(int count) {
  CActorManager& manager = startedManager();
  manager.init();
  for (int i = 0; i < count; ++i) {
    CActor* actor = manager.add("runner", "run", i % 100);
    actor->x = (i * 37) % 640;
    actor->y = (i * 91) % 480;
    actor->vectorAngle = (i % 360) * 0.017453292519943295;
    actor->vectorSpeed = 0.5;
  }
}

void ActorUpdate(benchmark::State& state) {
  addRunners(int(state.range(0)));
  for (auto _ : state) CActorManager::instance().update();
}

// The sort alone: layers above every actor, so nothing is drawn; the layer
// order is scrambled again outside the timing so every sort has work.
void ActorSort(benchmark::State& state) {
  addRunners(int(state.range(0)));
  CActorManager& manager = CActorManager::instance();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int i = 0;
    for (const CActor& actor : manager.actors()) const_cast<CActor&>(actor).layer = (i++ * 7 + round) % 100;
    ++round;
    state.ResumeTiming();
    manager.render(true, 2000, 1000);
  }
}

void ActorDraw(benchmark::State& state) {
  addRunners(int(state.range(0)));
  CActorManager::instance().update();
  for (auto _ : state) CActorManager::instance().render(false, 100, -100);
}

// What the two slots cost together each frame: the update walk and one
// sorted render slot.
void ActorFrame(benchmark::State& state) {
  addRunners(int(state.range(0)));
  CActorManager& manager = CActorManager::instance();
  for (auto _ : state) {
    manager.update();
    manager.render(true, 100, -100);
  }
}

void HitDetectEveryFrame(benchmark::State& state) {
  CActorManager& manager = startedManager();
  manager.init();
  for (int i = 0; i < 1000; ++i) {
    CActor* actor = manager.add("hitter", "hold", 0);
    actor->x = (i * 37) % 640;
    actor->y = (i * 91) % 480;
  }
  for (auto _ : state) manager.update();
}

void SpawnAndExit(benchmark::State& state) {
  CActorManager& manager = startedManager();
  manager.init();
  std::size_t afterWarmUp = 0;
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) manager.add("blip", "gone", 0);
    manager.update();
    if (++frame == 10) afterWarmUp = manager.pool().allocatedBlocks();
  }
  if (afterWarmUp && manager.pool().allocatedBlocks() != afterWarmUp)
    state.SkipWithError("the pool grew after warm-up");
  // Blocks of actors the earlier cases dropped through init stay allocated;
  // what counts is that this case adds none after its warm-up.
  state.counters["pool_growth_after_warm_up"] = double(manager.pool().allocatedBlocks() - afterWarmUp);
  state.counters["live_actors"] = double(manager.count);
}

}  // namespace

BENCHMARK(ActorUpdate)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ActorSort)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ActorDraw)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ActorFrame)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(HitDetectEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(SpawnAndExit)->Iterations(1000)->Unit(benchmark::kMillisecond);
