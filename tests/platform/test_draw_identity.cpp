// The fast draw paths against the general per-pixel path: many random draws
// (every blend and sampling mode, transparency, mirrored, flipped, scaled,
// rotated, skewed, clipped, far off screen) must leave the same back screen
// bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "layer_fixture.h"
#include "platform/draw/blend_span.h"
#include "platform/draw/draw_reference.h"
#include "platform/draw/draw_state.h"
#include "platform/draw/sample.h"
#include "platform/draw/screen.h"

namespace pv = pitvane::platform;
namespace pd = pitvane::platform::detail;

namespace {

constexpr int kModes[] = {pv::kBlendNone,     pv::kBlendAlpha,  pv::kBlendAdd,
                          pv::kBlendSubtract, pv::kBlendInvert, pv::kBlendMultiply,
                          pv::kBlendAlphaX4,  pv::kBlendAddX4,  7};

// Alpha chosen to hit the blenders' special cases often: clear, opaque, and
// everything between.
uint32_t randomTexel(std::mt19937& rng) {
  uint32_t colour = rng() & 0xFFFFFF;
  switch (rng() % 4) {
    case 0:
      return colour;
    case 1:
      return 0xFF000000u | colour;
    default:
      return (rng() & 0xFF) << 24 | colour;
  }
}

uint32_t randomScreenPixel(std::mt19937& rng) { return 0xFF000000u | (rng() & 0xFFFFFF); }

// A graph of random texels; some are cut from a larger sheet so that their
// rows do not start at the image's.
int randomGraph(std::mt19937& rng, int width, int height, bool derived) {
  int sheetWidth = derived ? width + 5 : width, sheetHeight = derived ? height + 3 : height;
  int sheet = pv::makeGraph(sheetWidth, sheetHeight);
  pd::GraphView view;
  pd::findGraph(sheet, view);
  for (uint32_t& p : view.group->image->pixels) p = randomTexel(rng);
  if (!derived) return sheet;
  return pv::deriveGraph(3, 2, width, height, sheet);
}

// Random corners of one kind of quad, top-left corner of the graph first.
void randomCorners(std::mt19937& rng, int w, int h, int (&c)[8]) {
  auto pick = [&](int lo, int hi) { return static_cast<int>(lo + rng() % static_cast<uint32_t>(hi - lo + 1)); };
  int x = pick(-30, 80), y = pick(-30, 70);
  int kind = pick(0, 5);
  if (kind <= 2) {  // axis-aligned: 1:1, whole-number scaled, or any size
    int qw = kind == 0 ? w : kind == 1 ? w * pick(1, 4) : pick(1, 40);
    int qh = kind == 0 ? h : kind == 1 ? h * pick(1, 4) : pick(1, 40);
    if (rng() % 2) qw = -qw;       // mirrored
    if (rng() % 3 == 0) qh = -qh;  // flipped
    int k[8] = {x, y, x + qw, y, x + qw, y + qh, x, y + qh};
    std::copy(std::begin(k), std::end(k), c);
  } else if (kind == 3) {  // rotated and scaled about a centre, corners truncated
    double angle = pick(0, 3600) * 0.1 * M_PI / 180, scale = pick(5, 30) / 10.0;
    double cs = std::cos(angle) * scale, sn = std::sin(angle) * scale;
    const double dx[4] = {-w / 2.0, w / 2.0, w / 2.0, -w / 2.0}, dy[4] = {-h / 2.0, -h / 2.0, h / 2.0, h / 2.0};
    for (int i = 0; i < 4; ++i) {
      c[2 * i] = static_cast<int>(x + dx[i] * cs - dy[i] * sn);
      c[2 * i + 1] = static_cast<int>(y + dx[i] * sn + dy[i] * cs);
    }
  } else if (kind == 4) {  // any four points, skewed, crossed or degenerate
    for (int& k : c) k = pick(-20, 90);
  } else {  // aligned but far away, partly reaching the screen
    int big = pick(1, 3) == 1 ? 1 << 20 : 1 << 24;
    int k[8] = {-big, -big, x, -big, x, y, -big, y};
    std::copy(std::begin(k), std::end(k), c);
  }
}

}  // namespace

using DrawIdentity = pvtest::LayerTest;

TEST_F(DrawIdentity, RandomDrawsMatchTheGeneralPath) {
  std::mt19937 rng(20240611);
  pd::BackScreen& screen = pd::backScreen();
  std::vector<int> graphs;
  for (int i = 0; i < 24; ++i)
    graphs.push_back(randomGraph(rng, 1 + static_cast<int>(rng() % 20), 1 + static_cast<int>(rng() % 16), i % 3 == 0));
  const int kDraws = 6000;
  for (int n = 0; n < kDraws; ++n) {
    int mode = kModes[rng() % std::size(kModes)];
    int param = static_cast<int>(rng() % 300) - 20;
    int sampling = static_cast<int>(rng() % 2);
    bool transparent = rng() % 4 != 0;
    int graph = graphs[rng() % graphs.size()];
    pd::GraphView g;
    ASSERT_TRUE(pd::findGraph(graph, g));
    pv::setDrawBlendMode(mode, param);
    pv::setDrawSampling(sampling);
    if (rng() % 4 == 0) {
      pv::setDrawArea(static_cast<int>(rng() % 40) - 5, static_cast<int>(rng() % 30) - 5, static_cast<int>(rng() % 80),
                      static_cast<int>(rng() % 60));
    } else {
      pv::setDrawArea(0, 0, kWidth, kHeight);
    }
    for (uint32_t& p : screen.pixels) p = randomScreenPixel(rng);
    const std::vector<uint32_t> before = screen.pixels;

    bool rect = rng() % 5 == 0;
    int c[8];
    int r[6] = {static_cast<int>(rng() % 100) - 30, static_cast<int>(rng() % 80) - 30, static_cast<int>(rng() % 10) - 3,
                static_cast<int>(rng() % 10) - 3,   static_cast<int>(rng() % 30),      static_cast<int>(rng() % 30)};
    bool turn = rng() % 2;
    if (rect) {
      ASSERT_EQ(pv::drawRectGraph(r[0], r[1], r[2], r[3], r[4], r[5], graph, transparent, turn), 0);
    } else {
      randomCorners(rng, g.width, g.height, c);
      ASSERT_EQ(pv::drawQuadGraph(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], graph, transparent), 0);
    }
    const std::vector<uint32_t> fast = screen.pixels;
    screen.pixels = before;
    if (rect) {
      pd::referenceDrawRect(r[0], r[1], r[2], r[3], r[4], r[5], g, transparent, turn);
    } else {
      pd::referenceDrawQuad(c, g, transparent);
    }
    for (size_t i = 0; i < fast.size(); ++i) {
      ASSERT_EQ(fast[i], screen.pixels[i])
          << "draw " << n << (rect ? " rect" : " quad") << " mode " << mode << " param " << param << " sampling "
          << sampling << " transparent " << transparent << " at " << i % kWidth << "," << i / kWidth << " corners "
          << c[0] << "," << c[1] << " " << c[2] << "," << c[3] << " " << c[4] << "," << c[5] << " " << c[6] << ","
          << c[7] << " graph " << g.width << "x" << g.height;
    }
  }
}

// Axis-aligned bilinear quads on whole pixels: at 1:1 every sample sits on
// a texel centre; a pixel narrower or wider (a corner truncated the other way)
// or taller samples between texels along rows that keep their texel row.
// Upright, mirrored and quarter-turned, inside the screen and cut by each
// screen edge and corner and by a smaller draw area, in every blend mode with
// and without transparency, against the general path.
TEST_F(DrawIdentity, AlignedBilinearQuadsMatchTheGeneralPath) {
  std::mt19937 rng(5150);
  pd::BackScreen& screen = pd::backScreen();
  const int graphs[] = {randomGraph(rng, 20, 13, false), randomGraph(rng, 7, 30, true), randomGraph(rng, 1, 1, false)};
  const int stretches[][2] = {{0, 0}, {-1, 0}, {3, 0}, {0, 2}};  // pixels added across and down
  pv::setDrawSampling(1);
  int n = 0;
  for (int graph : graphs) {
    pd::GraphView g;
    ASSERT_TRUE(pd::findGraph(graph, g));
    for (int turns = 0; turns < 4; ++turns) {
      for (bool mirrored : {false, true}) {
        for (const auto& stretch : stretches) {
          int across = (turns % 2 ? g.height : g.width) + stretch[0];
          int down = (turns % 2 ? g.width : g.height) + stretch[1];
          if (across <= 0) continue;
          for (int x : {5, -across / 2, kWidth - across / 2, -across, kWidth}) {
            for (int y : {4, -down / 2, kHeight - down / 2}) {
              // Graph corner i lands on rectangle corner (turns +- i) mod 4, clockwise from top-left.
              const int rect[4][2] = {{x, y}, {x + across, y}, {x + across, y + down}, {x, y + down}};
              int c[8];
              for (int i = 0; i < 4; ++i) {
                const int* p = rect[(turns + (mirrored ? 4 - i : i)) % 4];
                c[2 * i] = p[0], c[2 * i + 1] = p[1];
              }
              for (int repeat = 0; repeat < 2; ++repeat, ++n) {
                // Cycling through modes and transparency meets every pairing many times.
                int mode = kModes[n % std::size(kModes)];
                bool transparent = n / std::size(kModes) % 2 == 0;
                pv::setDrawBlendMode(mode, 40 + static_cast<int>(rng() % 216));
                if (rng() % 4 == 0)
                  pv::setDrawArea(static_cast<int>(rng() % 10), static_cast<int>(rng() % 10), kWidth - 12, kHeight - 9);
                else
                  pv::setDrawArea(0, 0, kWidth, kHeight);
                for (uint32_t& p : screen.pixels) p = randomScreenPixel(rng);
                const std::vector<uint32_t> before = screen.pixels;
                ASSERT_EQ(pv::drawQuadGraph(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], graph, transparent), 0);
                const std::vector<uint32_t> fast = screen.pixels;
                screen.pixels = before;
                pd::referenceDrawQuad(c, g, transparent);
                for (size_t i = 0; i < fast.size(); ++i)
                  ASSERT_EQ(fast[i], screen.pixels[i])
                      << "graph " << g.width << "x" << g.height << " turns " << turns << " mirrored " << mirrored
                      << " stretched " << stretch[0] << "," << stretch[1] << " at " << x << "," << y << " mode " << mode
                      << " transparent " << transparent << " pixel " << i % kWidth << "," << i / kWidth;
              }
            }
          }
        }
      }
    }
  }
}

// Every blender against Blend::apply on random pixels, over span lengths
// that exercise both the four-pixel loop and its tail.
TEST_F(DrawIdentity, SpanBlendersMatchThePixelBlend) {
  std::mt19937 rng(7);
  pd::DrawState& state = pd::drawState();
  std::vector<uint32_t> src(37), dst(37), want(37);
  for (int mode : kModes) {
    for (int param : {0, 1, 63, 64, 127, 128, 200, 254, 255}) {
      pv::setDrawBlendMode(mode, param);
      for (bool transparent : {true, false}) {
        pd::SpanBlender blend = pd::selectSpanBlender(state.blend.mode, transparent);
        for (int round = 0; round < 200; ++round) {
          int count = static_cast<int>(rng() % src.size());
          bool uniform = round % 5 == 0;  // runs that are all clear or all opaque take shortcuts
          uint32_t alpha = rng() % 2 ? 0xFF000000u : 0;
          for (int i = 0; i < count; ++i) {
            src[i] = uniform ? alpha | (rng() & 0xFFFFFF) : randomTexel(rng);
            want[i] = dst[i] = randomScreenPixel(rng);
            state.blend.apply(want[i], src[i], transparent);
          }
          blend(dst.data(), src.data(), count, state);
          for (int i = 0; i < count; ++i)
            ASSERT_EQ(dst[i], want[i]) << "mode " << mode << " param " << param << " transparent " << transparent
                                       << " src " << std::hex << src[i];
        }
      }
    }
  }
}

// The bilinear sampler's packed arithmetic against the plain per-channel
// weighted means, over random texel blocks and sub-texel positions.
TEST(BilinearSample, PackedMeansEqualPlainMeans) {
  auto plain = [](const uint32_t(&t)[4], const uint32_t(&w)[4]) -> uint32_t {
    if ((t[0] & t[1] & t[2] & t[3]) >> 24 == 0xFF) {
      uint32_t out = 0xFF000000;
      for (int sh = 0; sh < 24; sh += 8) {
        uint32_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += w[i] * ((t[i] >> sh) & 0xFF);
        out |= ((sum + 32768) >> 16) << sh;
      }
      return out;
    }
    uint64_t alpha = 0, weighted[4];
    for (int i = 0; i < 4; ++i) alpha += weighted[i] = static_cast<uint64_t>(w[i]) * (t[i] >> 24);
    if (alpha == 0) return 0;
    uint32_t out = static_cast<uint32_t>((alpha + 32768) >> 16) << 24;
    for (int sh = 0; sh < 24; sh += 8) {
      uint64_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += weighted[i] * ((t[i] >> sh) & 0xFF);
      out |= static_cast<uint32_t>((sum + alpha / 2) / alpha) << sh;
    }
    return out;
  };
  std::mt19937 rng(99);
  for (int n = 0; n < 400000; ++n) {
    uint32_t t[4];
    for (uint32_t& texel : t)
      texel = n % 7 == 0 ? (rng() | 0xFF000000u) : n % 11 == 0 ? (rng() & 0x01FFFFFFu) : randomTexel(rng);
    uint32_t tx = n % 13 == 0 ? 0 : rng() % 256, ty = n % 17 == 0 ? 255 : rng() % 256;
    const uint32_t w[4] = {(256 - tx) * (256 - ty), tx * (256 - ty), (256 - tx) * ty, tx * ty};
    uint32_t want = plain(t, w);
    uint32_t got = (t[0] & t[1] & t[2] & t[3]) >> 24 == 0xFF ? pd::opaqueMean(t, w) : pd::translucentMean(t, w);
    ASSERT_EQ(got, want) << std::hex << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << std::dec << " " << tx
                         << "," << ty;
  }
}
