// Graphs: decoding by content, derived rectangles, life cycle, bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "layer_fixture.h"
#include "platform/error.h"
#include "platform/draw/filter.h"
#include "platform/draw/graph.h"

namespace pv = pitvane::platform;
using pvtest::ScratchDir;

namespace {

// A 4 x 3 test card with distinct colours and alphas.
std::vector<uint32_t> card() {
  std::vector<uint32_t> px(12);
  // Row-major 4 x 3. Alpha falls by 10 per pixel, red rises by 20, green falls by 15 and blue
  // rises by 7: pixel 5 has alpha 205, red 100, green 125, blue 35.
  for (int i = 0; i < 12; ++i) px[i] = static_cast<uint32_t>((255 - i * 10) << 24 | (i * 20) << 16 | (200 - i * 15) << 8 | (i * 7));
  return px;
}

// Reads a graph's pixels back by drawing it opaque onto a cleared screen.
uint32_t drawnPixel(int graph, int x, int y) {
  pv::setBackgroundColour(0, 0, 0);
  pv::clearDrawScreen();
  pv::setDrawBlendMode(pv::kBlendNone, 255);
  // Drawn without transparency onto black, so the read pixel is the graph's colour with alpha 255.
  pv::drawGraph(0, 0, graph, false);
  return pv::backScreenPixel(x, y);
}

}  // namespace

// Each test gets a freshly initialised layer from LayerTest and its own scratch folder, removed
// after the test.
class Graphs : public pvtest::LayerTest {
 protected:
  ScratchDir dir;
};

TEST_F(Graphs, PngKeepsExactPixelsAndAlpha) {
  std::string path = dir.write("tex/card.png", pvtest::encodePng(4, 3, card()));
  int g = pv::loadGraph(path.c_str());
  ASSERT_GT(g, 0) << pv::lastError();
  int w = 0, h = 0;
  ASSERT_EQ(pv::getGraphSize(g, &w, &h), 0);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  // Opaque draws show the colour; with transparency the alpha scales it on black.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(drawnPixel(g, i % 4, i / 4), card()[i] | 0xFF000000) << i;
  // The second pass uses transparency over black, so each channel becomes round(c * a / 255):
  // pixel 5's red 100 at alpha 205 gives 80.
  pv::clearDrawScreen();
  pv::drawGraph(0, 0, g, true);
  for (int i = 0; i < 12; ++i) {
    uint32_t expected = 0xFF000000, p = card()[i], a = p >> 24;
    for (int s = 0; s < 24; s += 8) expected |= static_cast<uint32_t>(std::lround(((p >> s) & 0xFF) * a / 255.0)) << s;
    EXPECT_EQ(pv::backScreenPixel(i % 4, i / 4), expected) << i;
  }
}

TEST_F(Graphs, FormatIsChosenByContentNotName) {
  // The same red image is written as JPEG, BMP and PNG, each under another format's extension;
  // every load must still give red.
  std::vector<uint32_t> red(16 * 8, 0xFFFF0000);
  int fromJpeg = pv::loadGraph(dir.write("looks.png", pvtest::encodeJpeg(16, 8, red, 95)).c_str());
  int fromBmp = pv::loadGraph(dir.write("looks.jpg", pvtest::encodeBmp(16, 8, red)).c_str());
  int fromPng = pv::loadGraph(dir.write("looks.bmp", pvtest::encodePng(16, 8, red)).c_str());
  for (int g : {fromJpeg, fromBmp, fromPng}) {
    ASSERT_GT(g, 0) << pv::lastError();
    uint32_t p = drawnPixel(g, 5, 5);
    // JPEG is lossy, so all three are checked against loose bounds.
    EXPECT_GE((p >> 16) & 0xFF, 250u);
    EXPECT_LE((p >> 8) & 0xFF, 6u);
    EXPECT_LE(p & 0xFF, 6u);
  }
}

TEST_F(Graphs, JpegColoursSurviveWithinTolerance) {
  std::vector<uint32_t> px(32 * 16);
  // Left and right halves in two colours; the samples at x 4 and 28 stay away from the edge at x
  // 16, where compression blurs the colours.
  for (int i = 0; i < 32 * 16; ++i) px[i] = (i % 32) < 16 ? 0xFF2040C0 : 0xFFE0C020;
  int g = pv::loadGraph(dir.write("two.jpg", pvtest::encodeJpeg(32, 16, px, 95)).c_str());
  ASSERT_GT(g, 0) << pv::lastError();
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 8) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(drawnPixel(g, 4, 8), 0xFF2040C0));
  EXPECT_TRUE(near(drawnPixel(g, 28, 8), 0xFFE0C020));
}

TEST_F(Graphs, BadFilesFailNamingTheFile) {
  pvtest::Bytes png = pvtest::encodePng(4, 3, card());
  pvtest::Bytes jpeg = pvtest::encodeJpeg(32, 32, std::vector<uint32_t>(1024, 0xFF808080), 90);
  // Every case must fail with -1 and name its file in lastError.
  struct Case {
    const char* name;
    pvtest::Bytes bytes;
  } cases[] = {
      {"truncated.png", pvtest::Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"header-only.png", pvtest::Bytes(png.begin(), png.begin() + 8)},
      {"truncated.jpg", pvtest::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
      {"text.png", pvtest::toBytes("hello, not an image")},
      {"empty.png", {}},
      {"truncated.bmp", pvtest::Bytes({'B', 'M', 1, 2, 3})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pv::loadGraph(dir.write(c.name, c.bytes).c_str()), -1) << c.name;
    EXPECT_NE(pv::lastError().find(c.name), std::string::npos) << pv::lastError();
  }
  // A missing file is reported the same way.
  EXPECT_EQ(pv::loadGraph((dir.path() + "/absent.png").c_str()), -1);
  EXPECT_NE(pv::lastError().find("absent.png"), std::string::npos) << pv::lastError();
}

TEST_F(Graphs, DerivedRectanglesShareThePixels) {
  // A 128 x 96 sheet cut into 4 x 2 cells of 32 x 48, row-major.
  std::vector<uint32_t> sheet(128 * 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x) sheet[y * 128 + x] = 0xFF000000u | (x / 32) << 16 | (y / 48) << 8;
  int g = pv::loadGraph(dir.write("sheet.png", pvtest::encodePng(128, 96, sheet)).c_str());
  ASSERT_GT(g, 0);
  std::vector<int> cells;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) cells.push_back(pv::deriveGraph(c * 32, r * 48, 32, 48, g));
  for (int i = 0; i < 8; ++i) {
    ASSERT_GT(cells[i], 0);
    int w, h;
    pv::getGraphSize(cells[i], &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(drawnPixel(cells[i], 0, 0), 0xFF000000u | (i % 4) << 16 | (i / 4) << 8) << i;
  }
  // A cell of a cell, and rectangles that leave their graph.
  int inner = pv::deriveGraph(16, 24, 16, 24, cells[5]);
  // cells[5] is row 1, column 1; the inner rectangle lies inside it, so its pixel has red 1 and
  // green 1.
  EXPECT_EQ(drawnPixel(inner, 0, 0), 0xFF010100u);
  // Rejected: 100 + 32 runs past the sheet's width of 128, a zero width, and a handle that does
  // not exist.
  EXPECT_EQ(pv::deriveGraph(100, 0, 32, 48, g), -1);
  EXPECT_EQ(pv::deriveGraph(0, 0, 0, 10, g), -1);
  EXPECT_EQ(pv::deriveGraph(0, 0, 8, 8, 9999), -1);

  // Filtering into a cell changes what the sheet shows.
  pv::graphFilterBlt(cells[0], cells[0], pv::kFilterHsb, 0, 0, 0, 255);
  EXPECT_EQ(drawnPixel(g, 3, 3), 0xFFFFFFFFu);
}

TEST_F(Graphs, MakeDeleteAndDeleteSharing) {
  // Expects no graphs left from earlier tests.
  EXPECT_EQ(pv::graphCount(), 0);
  int blank = pv::makeGraph(5, 7);
  ASSERT_GT(blank, 0);
  int w, h;
  EXPECT_EQ(pv::getGraphSize(blank, &w, &h), 0);
  // Checks both sizes at once: 5 * 10 + 7 is 57.
  EXPECT_EQ(w * 10 + h, 57);
  pv::setBackgroundColour(9, 9, 9);
  pv::clearDrawScreen();
  pv::drawGraph(0, 0, blank, true);
  EXPECT_EQ(pv::backScreenPixel(1, 1), 0xFF090909u);  // transparent black draws nothing
  EXPECT_EQ(pv::makeGraph(0, 3), -1);

  int parent = pv::makeGraph(8, 8);
  int child = pv::deriveGraph(0, 0, 4, 4, parent);
  int grandchild = pv::deriveGraph(1, 1, 2, 2, child);
  int other = pv::makeGraph(2, 2);
  // The parent is deleted while its child still uses the same pixels.
  EXPECT_EQ(pv::deleteGraph(parent), 0);
  EXPECT_EQ(pv::getGraphSize(child, &w, &h), 0);  // keeps the shared pixels alive
  // Removes the child and the grandchild, which shares its pixels, but not the unrelated graph, so
  // only blank and other remain for the count of 2.
  EXPECT_EQ(pv::deleteSharingGraph(child), 0);
  EXPECT_EQ(pv::getGraphSize(grandchild, &w, &h), -1);
  EXPECT_EQ(pv::getGraphSize(other, &w, &h), 0);
  EXPECT_EQ(pv::deleteGraph(child), -1);
  EXPECT_EQ(pv::getGraphSize(0, &w, &h), -1);  // 0 is never a graph
  EXPECT_EQ(pv::graphCount(), 2);
}
