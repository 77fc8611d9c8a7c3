// Throughput of the platform layer: textured quadrilaterals drawn into the
// back screen, and the mixer's cost for 16 voices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_layer.h"
#include "platform/draw/draw.h"
#include "platform/sound/mixer.h"

namespace pv = pitvane::platform;

namespace {

// args: texture size, blend (0 none, 1 alpha 128), sampling (0 nearest, 1 bilinear)
void BM_Quads(benchmark::State& state) {
  pvbench::useLayer(800, 600);
  int size = static_cast<int>(state.range(0));
  int g = pvbench::checkerGraph(size);
  pv::setDrawBlendMode(state.range(1) ? pv::kBlendAlpha : pv::kBlendNone, 128);
  pv::setDrawSampling(static_cast<int>(state.range(2)));
  int i = 0;
  for (auto _ : state) {
    // A slightly rotated quad of the texture's own size, moving over the screen.
    int x = 20 + (i * 37) % (800 - size - 40), y = 20 + (i * 53) % (450 - size - 40);
    int d = size / 8;
    pv::drawQuadGraph(x + d, y, x + size + d, y + d, x + size, y + size + d, x, y + size, g, true);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("quads");
  pv::deleteGraph(g);
}
BENCHMARK(BM_Quads)
    ->ArgNames({"size", "blend", "bilinear"})
    ->Args({32, 0, 0})
    ->Args({32, 1, 0})
    ->Args({32, 1, 1})
    ->Args({256, 0, 0})
    ->Args({256, 1, 0})
    ->Args({256, 1, 1});

// 16 voices of 44100 Hz (no resampling) and 48000 Hz (resampled) stereo
// sounds, mixed in blocks of 1024 frames as the audio callback does.
void BM_Mixer16Voices(benchmark::State& state) {
  namespace d = pv::detail;
  auto data = std::make_shared<d::SoundData>();
  data->rate = static_cast<int>(state.range(0));
  data->channels = 2;
  data->frames = data->rate * 4;
  data->samples.resize(static_cast<size_t>(data->frames) * 2);
  for (size_t i = 0; i < data->samples.size(); ++i) data->samples[i] = static_cast<int16_t>(3000 * std::sin(i * 0.01));
  d::Mixer mixer;
  std::vector<std::shared_ptr<d::Sound>> sounds;
  for (int v = 0; v < 16; ++v) {
    auto s = std::make_shared<d::Sound>();
    s->data = data;
    s->volume = 200;
    sounds.push_back(s);
    mixer.play(s, true, v * 1000);
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
  // 1024 frames last 1024 / 44100 s: the share of one core the mixer needs.
  state.counters["cpu_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024 / 44100,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mixer16Voices)->Arg(44100)->Arg(48000);

}  // namespace
