// The cost of drawing one typical game frame into an 800 x 450 back screen,
// of plain tiles per pixel, and of presenting the back screen to the window.
//
// The typical frame draws what a side-scrolling game draws, through the same
// calls the map and actor code make: three layers of 32 x 32 tiles over the
// whole view (nearest sampling, no blending, transparency on, the lower
// layer opaque, the two upper ones half holes), one parallax image layer
// (bilinear), and 300 alpha-blended 64 x 64 sprites of which 50 are rotated
// and a third of the others mirrored.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "bench_layer.h"
#include "platform/draw/draw.h"

namespace pv = pitvane::platform;

namespace {

constexpr int kViewWidth = 800, kViewHeight = 450, kTile = 32, kSprite = 64;

// Draws graph g as the quadrilateral through four corners, top-left first.
void quad(const int (&c)[8], int g) { pv::drawQuadGraph(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], g, true); }

struct FrameGraphs {
  std::vector<int> tiles[3];  // per layer: one graph per tile kind, cut from a sheet
  int parallax = 0;
  int sprite = 0;

  FrameGraphs() {
    // A 256 x 256 sheet of 64 tiles; the upper layers' tiles have holes.
    int sheets[3];
    for (int layer = 0; layer < 3; ++layer) {
      sheets[layer] = pvbench::filledGraph(256, 256, [layer](int x, int y) -> uint32_t {
        if (layer > 0 && ((x % kTile) + (y % kTile) * (layer + 1)) % 64 < 32) return 0x00000000u;
        return 0xFF000000u | static_cast<uint32_t>(x * 7 + layer * 50) % 256 << 16 |
               static_cast<uint32_t>(y * 3) % 256 << 8 | 0x40;
      });
      for (int t = 0; t < 64; ++t)
        tiles[layer].push_back(pv::deriveGraph(t % 8 * kTile, t / 8 * kTile, kTile, kTile, sheets[layer]));
    }
    parallax = pvbench::filledGraph(1024, 512, [](int x, int y) {
      return 0xFF000000u | static_cast<uint32_t>(x / 4) << 16 | static_cast<uint32_t>(y / 2) << 8 | 0x80;
    });
    // A disc with a soft edge: opaque inside, graded alpha at the rim, clear outside.
    sprite = pvbench::filledGraph(kSprite, kSprite, [](int x, int y) {
      double r = std::hypot(x + 0.5 - kSprite / 2.0, y + 0.5 - kSprite / 2.0);
      uint32_t a = static_cast<uint32_t>(std::clamp((30 - r) / 4, 0.0, 1.0) * 255);
      return a << 24 | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0xC0;
    });
  }
};

// One frame; `frame` moves the camera and the sprites so caches see motion.
void drawTypicalFrame(const FrameGraphs& g, int frame) {
  pv::setBackgroundColour(0, 0, 0);
  pv::clearDrawScreen();
  pv::setDrawBlendMode(pv::kBlendNone, 255);
  pv::setDrawSampling(1);
  int px = -(frame * 3 % 200), py = -(frame % 50);
  quad({px, py, px + 1024, py, px + 1024, py + 512, px, py + 512}, g.parallax);
  pv::setDrawSampling(0);
  int scrollX = frame * 7 % kTile, scrollY = frame * 5 % kTile;
  for (int layer = 0; layer < 3; ++layer) {
    for (int ty = -scrollY; ty < kViewHeight; ty += kTile)
      for (int tx = -scrollX; tx < kViewWidth; tx += kTile) {
        int tile = g.tiles[layer][static_cast<size_t>((tx + ty * 3 + layer) & 63)];
        quad({tx, ty, tx + kTile, ty, tx + kTile, ty + kTile, tx, ty + kTile}, tile);
      }
  }
  pv::setDrawBlendMode(pv::kBlendAlpha, 230);
  for (int s = 0; s < 300; ++s) {
    int x = (s * 97 + frame * 3) % (kViewWidth + kSprite) - kSprite / 2;
    int y = (s * 61 + frame) % (kViewHeight + kSprite) - kSprite / 2;
    if (s < 50) {
      // Rotated about its centre, as actors are.
      double angle = s * 0.37 + frame * 0.01, c = std::cos(angle) * kSprite / 2, n = std::sin(angle) * kSprite / 2;
      int cx = x + kSprite / 2, cy = y + kSprite / 2;
      auto at = [&](double dx, double dy) {
        return std::pair<int, int>(int(cx + dx * c - dy * n), int(cy + dx * n + dy * c));
      };
      auto [x1, y1] = at(-1, -1);
      auto [x2, y2] = at(1, -1);
      auto [x3, y3] = at(1, 1);
      auto [x4, y4] = at(-1, 1);
      quad({x1, y1, x2, y2, x3, y3, x4, y4}, g.sprite);
    } else if (s % 3 == 0) {  // turned: the corners in mirrored order
      quad({x + kSprite, y, x, y, x, y + kSprite, x + kSprite, y + kSprite}, g.sprite);
    } else {
      quad({x, y, x + kSprite, y, x + kSprite, y + kSprite, x, y + kSprite}, g.sprite);
    }
  }
}

void BM_TypicalFrame(benchmark::State& state) {
  pvbench::useLayer(kViewWidth, kViewHeight);
  static const FrameGraphs graphs;
  int frame = 0;
  for (auto _ : state) drawTypicalFrame(graphs, frame++);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMillisecond);

// Plain opaque 32 x 32 tiles as the map draws them; items are pixels, so the
// time per item is the time per pixel. args: transparency (0 off, 1 on)
void BM_PlainTilesPerPixel(benchmark::State& state) {
  pvbench::useLayer(kViewWidth, kViewHeight);
  static const int tile = pvbench::checkerGraph(kTile);
  bool transparent = state.range(0) != 0;
  pv::setDrawBlendMode(pv::kBlendNone, 255);
  pv::setDrawSampling(0);
  int i = 0;
  for (auto _ : state) {
    int x = i * kTile % (kViewWidth - kTile), y = (i * kTile / (kViewWidth - kTile)) * kTile % (kViewHeight - kTile);
    pv::drawQuadGraph(x, y, x + kTile, y, x + kTile, y + kTile, x, y + kTile, tile, transparent);
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
  state.SetLabel("pixels");
}
BENCHMARK(BM_PlainTilesPerPixel)->ArgName("transparent")->Arg(1)->Arg(0);

// Showing the back screen: the upload to the window's texture and the copy
// to the window, without frame pacing.
void BM_Present(benchmark::State& state) {
  pvbench::useLayer(kViewWidth, kViewHeight);
  for (auto _ : state) pv::present();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("frames");
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

}  // namespace
