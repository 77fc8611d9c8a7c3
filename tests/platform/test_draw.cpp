// Drawing onto the back screen, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "fixtures.h"
#include "layer_fixture.h"
#include "platform/draw/filter.h"

namespace pv = pitvane::platform;

namespace {

int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// A graph whose pixel (x, y) is colour(x, y).
int makeFilled(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = colour(x, y);
  pvtest::Bytes png = pvtest::encodePng(w, h, px);
  return pv::loadGraphFromMemory(png.data(), static_cast<int>(png.size()));
}

// Distinct opaque colour per texel, so any misplaced texel shows.
uint32_t texelId(int x, int y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8 | 0x55;
}

void clearTo(int r, int g, int b) {
  pv::setBackgroundColour(r, g, b);
  pv::clearDrawScreen();
}

}  // namespace

using Drawing = pvtest::LayerTest;

TEST_F(Drawing, BlendModes) {
  // Reference formulas in floating point, per channel, for source s with
  // alpha a drawn over d with parameter p.
  struct Case {
    int mode;
    int param;
    std::function<double(double d, double s, double a, double p)> expected;
  } cases[] = {
      {pv::kBlendNone, 10, [](double d, double s, double a, double) { return d + (s - d) * a / 255; }},
      {pv::kBlendAlpha, 128, [](double d, double s, double a, double p) { return d + (s - d) * a * p / 65025; }},
      {pv::kBlendAdd, 200,
       [](double d, double s, double a, double p) { return std::min(255.0, d + s * a * p / 65025); }},
      {pv::kBlendSubtract, 255,
       [](double d, double s, double a, double p) { return std::max(0.0, d - s * a * p / 65025); }},
      {pv::kBlendInvert, 255, [](double d, double s, double a, double p) { return d + (255 - s - d) * a * p / 65025; }},
      {pv::kBlendMultiply, 255,
       [](double d, double s, double a, double p) { return d - d * (255 - s) / 255 * a * p / 65025; }},
      {pv::kBlendAlphaX4, 40,
       [](double d, double s, double a, double p) { return d + (s - d) * std::min(255.0, a * p * 4 / 255) / 255; }},
      {pv::kBlendAddX4, 100,
       [](double d, double s, double a, double p) { return std::min(255.0, d + s * a * p * 4 / 65025); }},
      {7, 50, [](double d, double s, double a, double) { return d + (s - d) * a / 255; }},  // unknown: none
      {pv::kBlendAlpha, 300, [](double d, double s, double a, double) { return d + (s - d) * a / 255; }},  // clamped
  };
  const uint32_t source = 0xB4C85A1E;  // alpha 180
  const int background[3] = {30, 100, 220};
  int g = makeFilled(4, 4, [&](int, int) { return source; });
  for (const Case& c : cases) {
    for (bool transparent : {true, false}) {
      clearTo(background[0], background[1], background[2]);
      pv::setDrawBlendMode(c.mode, c.param);
      pv::drawGraph(10, 10, g, transparent);
      uint32_t got = pv::backScreenPixel(11, 11);
      double a = transparent ? 180 : 255, p = std::clamp(c.param, 0, 255);
      for (int ch = 0; ch < 3; ++ch) {
        int shift = 16 - 8 * ch;
        double want = c.expected(background[ch], channel(source, shift), a, p);
        EXPECT_NEAR(channel(got, shift), want, 1.01)
            << "mode " << c.mode << " channel " << ch << " transparent " << transparent;
      }
      EXPECT_EQ(pv::backScreenPixel(9, 9), 0xFF000000u | background[0] << 16 | background[1] << 8 | background[2]);
    }
  }
}

TEST_F(Drawing, RectangleDrawCutsMirrorsAndClips) {
  int g = makeFilled(8, 6, texelId);
  clearTo(0, 0, 0);
  ASSERT_EQ(pv::drawRectGraph(2, 3, 1, 2, 4, 3, g, true), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pv::backScreenPixel(2 + x, 3 + y), texelId(1 + x, 2 + y));
  EXPECT_EQ(pv::backScreenPixel(6, 3), 0xFF000000u);

  clearTo(0, 0, 0);
  pv::drawRectGraph(20, 20, 0, 0, 8, 6, g, true, true);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pv::backScreenPixel(20 + x, 22), texelId(7 - x, 2));

  // Partly off the left and top edges: the visible part lands in place.
  clearTo(0, 0, 0);
  pv::drawRectGraph(-3, -2, 0, 0, 8, 6, g, true);
  EXPECT_EQ(pv::backScreenPixel(0, 0), texelId(3, 2));
  EXPECT_EQ(pv::drawRectGraph(0, 0, 0, 0, 1, 1, 12345, true), -1);
}

TEST_F(Drawing, QuadrilateralsMapTexelsExactly) {
  const int w = 8, h = 6;
  int g = makeFilled(w, h, texelId);
  struct Case {
    const char* name;
    int corners[8];  // receive the graph's top-left, top-right, bottom-right, bottom-left
  } cases[] = {
      {"upright", {10, 5, 18, 5, 18, 11, 10, 11}},
      {"mirrored", {18, 5, 10, 5, 10, 11, 18, 11}},
      {"rotated 90 clockwise", {30, 5, 30, 13, 24, 13, 24, 5}},
      {"upside down", {18, 11, 10, 11, 10, 5, 18, 5}},
  };
  // Where texel (tx, ty) lands in each case.
  auto where = [&](int c, int tx, int ty, int& sx, int& sy) {
    switch (c) {
      case 0:
        sx = 10 + tx, sy = 5 + ty;
        break;
      case 1:
        sx = 17 - tx, sy = 5 + ty;
        break;
      case 2:
        sx = 29 - ty, sy = 5 + tx;
        break;
      default:
        sx = 17 - tx, sy = 10 - ty;
        break;
    }
  };
  for (int c = 0; c < 4; ++c) {
    clearTo(0, 0, 0);
    const int* k = cases[c].corners;
    ASSERT_EQ(pv::drawQuadGraph(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], g, true), 0);
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) covered += pv::backScreenPixel(x, y) != 0xFF000000u;
    EXPECT_EQ(covered, w * h) << cases[c].name;
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx) {
        int sx, sy;
        where(c, tx, ty, sx, sy);
        EXPECT_EQ(pv::backScreenPixel(sx, sy), texelId(tx, ty)) << cases[c].name << " texel " << tx << "," << ty;
      }
  }
}

TEST_F(Drawing, AdditiveQuadCoversEachPixelOnce) {
  int g = makeFilled(4, 4, [](int, int) { return 0xFF303030u; });
  clearTo(0, 0, 0);
  pv::setDrawBlendMode(pv::kBlendAdd, 255);
  // A skewed quad: every pixel inside shows exactly one layer of the colour.
  pv::drawQuadGraph(5, 5, 40, 9, 37, 30, 3, 41, g, true);
  int covered = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p = pv::backScreenPixel(x, y);
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFF303030u) << x << "," << y;
      covered += p == 0xFF303030u;
    }
  // Area by the shoelace formula; pixel-centre coverage is within the perimeter of it.
  double area = 0.5 * std::fabs((5 * 9 - 40 * 5) + (40 * 30 - 37 * 9) + (37 * 41 - 3 * 30) + (3 * 5 - 5 * 41));
  EXPECT_NEAR(covered, area, 60);
}

TEST_F(Drawing, BilinearSamplingBlendsNeighbours) {
  int g = makeFilled(2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  clearTo(0, 0, 255);
  pv::drawQuadGraph(0, 0, 16, 0, 16, 2, 0, 2, g, true);
  EXPECT_EQ(pv::backScreenPixel(7, 0), 0xFF000000u);  // nearest: a hard edge at the middle
  EXPECT_EQ(pv::backScreenPixel(8, 0), 0xFFFFFFFFu);

  ASSERT_EQ(pv::setDrawSampling(1), 0);
  pv::drawQuadGraph(0, 0, 16, 0, 16, 2, 0, 2, g, true);
  int previous = -1;
  for (int x = 0; x < 16; ++x) {
    uint32_t p = pv::backScreenPixel(x, 1);
    EXPECT_EQ(channel(p, 16), channel(p, 0)) << x;  // grey: the background does not leak in
    EXPECT_GE(channel(p, 16), previous) << x;
    previous = channel(p, 16);
    // Texel centres sit at x = 4 and 12; between them the ramp is linear.
    double t = std::clamp((x + 0.5 - 4) / 8.0, 0.0, 1.0);
    EXPECT_NEAR(channel(p, 16), 255 * t, 2.0) << x;
  }
  EXPECT_EQ(pv::setDrawSampling(2), -1);
}

// An image larger than the screen drawn 1:1 with bilinear sampling at
// whole-pixel positions, upright and turned a quarter, shows every texel
// unchanged: each pixel centre is a texel centre on every row.
TEST_F(Drawing, BilinearAtOneToOneShowsTexelsUnchanged) {
  const int w = 97, h = 101;  // covering the screen from every position below, either way round
  auto colour = [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
           static_cast<uint32_t>(x * y % 256);
  };
  int g = makeFilled(w, h, colour);
  ASSERT_EQ(pv::setDrawSampling(1), 0);
  for (int x : {0, -13, -30}) {
    for (int y : {0, -7, -12}) {
      clearTo(0, 0, 255);
      ASSERT_EQ(pv::drawQuadGraph(x, y, x + w, y, x + w, y + h, x, y + h, g, true), 0);
      for (int sy = 0; sy < kHeight; ++sy)
        for (int sx = 0; sx < kWidth; ++sx)
          ASSERT_EQ(pv::backScreenPixel(sx, sy), colour(sx - x, sy - y)) << "upright at " << x << "," << y;
      // Turned clockwise: texel (tx, ty) lands on (x + h - 1 - ty, y + tx).
      clearTo(0, 0, 255);
      ASSERT_EQ(pv::drawQuadGraph(x + h, y, x + h, y + w, x, y + w, x, y, g, true), 0);
      for (int sy = 0; sy < kHeight; ++sy)
        for (int sx = 0; sx < kWidth; ++sx)
          ASSERT_EQ(pv::backScreenPixel(sx, sy), colour(sy - y, x + h - 1 - sx)) << "turned at " << x << "," << y;
    }
  }
}

TEST_F(Drawing, DrawAreaClipsDrawsAndClear) {
  int g = makeFilled(4, 4, [](int, int) { return 0xFFFF0000u; });
  clearTo(0, 0, 0);
  ASSERT_EQ(pv::setDrawArea(10, 8, 30, 20), 0);
  pv::setBackgroundColour(0, 128, 128);
  pv::clearDrawScreen();
  pv::drawQuadGraph(0, 0, 64, 0, 64, 48, 0, 48, g, true);
  pv::drawRectGraph(26, 16, 0, 0, 4, 4, g, true);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 8 && y < 20;
      EXPECT_EQ(pv::backScreenPixel(x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(Drawing, HueSaturationBrightnessFilter) {
  int src = makeFilled(
      2, 2, [](int x, int y) { return y ? (x ? 0x80FF0000u : 0xFF804020u) : (x ? 0xFF00FF00u : 0xFFFF0000u); });
  struct Case {
    int p[4];
    uint32_t fromRed;  // what the opaque red texel becomes
  } cases[] = {
      {{0, 120, 0, 0}, 0xFF00FF00u},   // rotate hue: red to green
      {{0, -120, 0, 0}, 0xFF0000FFu},  // and back round to blue
      {{1, 240, 0, 0}, 0xFF0000FFu},   // set hue
      {{0, 0, -255, 0}, 0xFFFFFFFFu},  // no saturation: grey of the same value
      {{0, 0, 0, -255}, 0xFF000000u},  // no brightness: black
      {{0, 0, 0, 255}, 0xFFFFFFFFu},   // full brightness: white
      {{0, 0, 0, -128}, 0xFF7F0000u},  // half way to black
      {{0, 360, 0, 0}, 0xFFFF0000u},   // a full turn changes nothing
  };
  for (const Case& c : cases) {
    int dst = pv::makeGraph(3, 1);  // wider, shorter: only the overlapping 2 x 1 is written
    ASSERT_EQ(pv::graphFilterBlt(src, dst, pv::kFilterHsb, c.p[0], c.p[1], c.p[2], c.p[3]), 0);
    clearTo(0, 0, 0);
    pv::drawGraph(0, 0, dst, false);
    uint32_t got = pv::backScreenPixel(0, 0);
    for (int s = 0; s < 24; s += 8) EXPECT_NEAR(channel(got, s), channel(c.fromRed, s), 1) << c.p[1] << " " << c.p[3];
    EXPECT_EQ(pv::backScreenPixel(2, 0), 0xFF000000u);  // outside the overlap: untouched (transparent black)
    pv::deleteGraph(dst);
  }
  // Alpha is kept: the half-transparent texel stays half transparent.
  int dst = pv::makeGraph(2, 2);
  pv::graphFilterBlt(src, dst, pv::kFilterHsb, 0, 120, 0, 0);
  clearTo(0, 0, 0);
  pv::drawGraph(0, 0, dst, true);
  EXPECT_NEAR(channel(pv::backScreenPixel(1, 1), 8), 128, 1);
  EXPECT_EQ(pv::graphFilterBlt(src, dst, 3, 0, 0, 0, 0), -1);
  EXPECT_EQ(pv::graphFilterBlt(src, 999, pv::kFilterHsb, 0, 0, 0, 0), -1);
}
