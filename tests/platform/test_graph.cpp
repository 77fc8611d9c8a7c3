// Graphs: decoding by content, derived rectangles, life cycle, bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "layer_fixture.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/draw/filter.h"
#include "platform/draw/graph.h"
#include "platform/draw/image.h"
#include "tests/time_limit.h"

namespace pv = pitvane::platform;
using pvtest::ScratchDir;

namespace {

// A 4 x 3 test card with distinct colours and alphas.
std::vector<uint32_t> card() {
  std::vector<uint32_t> px(12);
  for (int i = 0; i < 12; ++i)
    px[i] = static_cast<uint32_t>((255 - i * 10) << 24 | (i * 20) << 16 | (200 - i * 15) << 8 | (i * 7));
  return px;
}

// Reads a graph's pixels back by drawing it opaque onto a cleared screen.
uint32_t drawnPixel(int graph, int x, int y) {
  pv::setBackgroundColour(0, 0, 0);
  pv::clearDrawScreen();
  pv::setDrawBlendMode(pv::kBlendNone, 255);
  pv::drawGraph(0, 0, graph, false);
  return pv::backScreenPixel(x, y);
}

}  // namespace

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
  pv::clearDrawScreen();
  pv::drawGraph(0, 0, g, true);
  for (int i = 0; i < 12; ++i) {
    uint32_t expected = 0xFF000000, p = card()[i], a = p >> 24;
    for (int s = 0; s < 24; s += 8) expected |= static_cast<uint32_t>(std::lround(((p >> s) & 0xFF) * a / 255.0)) << s;
    EXPECT_EQ(pv::backScreenPixel(i % 4, i / 4), expected) << i;
  }
}

TEST_F(Graphs, FormatIsChosenByContentNotName) {
  std::vector<uint32_t> red(16 * 8, 0xFFFF0000);
  int fromJpeg = pv::loadGraph(dir.write("looks.png", pvtest::encodeJpeg(16, 8, red, 95)).c_str());
  int fromBmp = pv::loadGraph(dir.write("looks.jpg", pvtest::encodeBmp(16, 8, red)).c_str());
  int fromPng = pv::loadGraph(dir.write("looks.bmp", pvtest::encodePng(16, 8, red)).c_str());
  for (int g : {fromJpeg, fromBmp, fromPng}) {
    ASSERT_GT(g, 0) << pv::lastError();
    uint32_t p = drawnPixel(g, 5, 5);
    EXPECT_GE((p >> 16) & 0xFF, 250u);
    EXPECT_LE((p >> 8) & 0xFF, 6u);
    EXPECT_LE(p & 0xFF, 6u);
  }
}

TEST_F(Graphs, JpegColoursSurviveWithinTolerance) {
  std::vector<uint32_t> px(32 * 16);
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
  auto cutTo = [](pvtest::Bytes bytes, std::size_t size) { return pvtest::Bytes(bytes.begin(), bytes.begin() + size); };
  pvtest::Bytes png = pvtest::encodePng(4, 3, card());
  pvtest::Bytes jpeg = pvtest::encodeJpeg(32, 32, std::vector<uint32_t>(1024, 0xFF808080), 90);
  // Noise, so that most of the file is coded pixels; cut inside them and
  // closed with the end marker, libjpeg would only warn and fill with grey.
  std::vector<uint32_t> noise(64 * 64);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  pvtest::Bytes noisy = pvtest::encodeJpeg(64, 64, noise, 90);
  pvtest::Bytes jpegCutAtEnd(noisy.begin(), noisy.begin() + noisy.size() * 3 / 4);
  jpegCutAtEnd.insert(jpegCutAtEnd.end(), {0xFF, 0xD9});
  struct Case {
    const char* name;
    pvtest::Bytes bytes;
    const char* reason;  // in the message after the name
  } cases[] = {
      {"truncated.png", pvtest::Bytes(png.begin(), png.begin() + png.size() / 2), "PNG: "},
      {"header-only.png", pvtest::Bytes(png.begin(), png.begin() + 8), "PNG: "},
      {"truncated.jpg", pvtest::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "JPEG: "},
      {"cut-before-end-marker.jpg", jpegCutAtEnd, "JPEG: Corrupt JPEG data"},
      {"text.png", pvtest::toBytes("hello, not an image"), "not a PNG, JPEG or BMP image"},
      {"empty.png", {}, "no data"},
      {"truncated.bmp", pvtest::Bytes({'B', 'M', 1, 2, 3}), "BMP: truncated header"},
      // Headers declaring more pixels than any image may have, or than the
      // file holds: refused before any pixel memory is taken.
      {"huge-header.png", pvtest::pngHeaderOnly(16384, 16384),
       "PNG: image of 16384 x 16384 pixels is larger than allowed"},
      {"tall-header.png", pvtest::pngHeaderOnly(1, 100000), "PNG: image of 1 x 100000 pixels is larger than allowed"},
      {"empty-rows.png", pvtest::pngHeaderOnly(4096, 4096), "PNG: 16 bytes of data cannot hold 4096 x 4096 pixels"},
      {"huge-header.bmp", pvtest::bmpDeclaring(60000, 60000, 24, 0, pvtest::Bytes(64, 0)),
       "BMP: image of 60000 x 60000 pixels is larger than allowed"},
      {"huge-rle.bmp", pvtest::bmpDeclaring(30000, 30000, 8, 1, {0, 1}),
       "BMP: image of 30000 x 30000 pixels is larger than allowed"},
      {"cut-header.bmp", cutTo(pvtest::bmpDeclaring(60000, 60000, 24, 0, {}), 30), "BMP: truncated header"},
      {"short-rows.bmp", pvtest::bmpDeclaring(64, 64, 24, 0, pvtest::Bytes(100, 0)),
       "BMP: 100 bytes of pixel data cannot hold 64 x 64 pixels"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pv::loadGraph(dir.write(c.name, c.bytes).c_str()), -1) << c.name;
    std::string message = pv::lastError();
    EXPECT_NE(message.find(std::string(c.name) + ": " + c.reason), std::string::npos) << message;
  }
  EXPECT_EQ(pv::loadGraph((dir.path() + "/absent.png").c_str()), -1);
  EXPECT_NE(pv::lastError().find("absent.png"), std::string::npos) << pv::lastError();
  EXPECT_EQ(pv::imageMemory(), 0u);
}

// A file that does not decode fails again at once, with its first message,
// while its name and size stay: it is neither read nor decoded again (a
// game may ask for it every frame). Mended, it is read and loads.
TEST_F(Graphs, ABrokenFileNamedAgainFailsAtOnce) {
  std::vector<uint32_t> noise(64 * 64);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  pvtest::Bytes png = pvtest::encodePng(64, 64, noise);
  std::string path = dir.write("cut.png", pvtest::Bytes(png.begin(), png.begin() + png.size() * 9 / 10));
  uint64_t reads = pv::wholeFileReads();
  EXPECT_EQ(pv::loadGraph(path.c_str()), -1);
  EXPECT_EQ(pv::wholeFileReads() - reads, 1u);
  const std::string first = pv::lastError();
  EXPECT_NE(first.find("cut.png: PNG: "), std::string::npos) << first;
  reads = pv::wholeFileReads();
  for (int again = 0; again < 3; ++again) {
    pv::clearLastError();
    EXPECT_EQ(pv::loadGraph(path.c_str()), -1);
    EXPECT_EQ(pv::lastError(), first);
  }
  EXPECT_EQ(pv::wholeFileReads(), reads);
  dir.write("cut.png", png);
  EXPECT_GT(pv::loadGraph(path.c_str()), 0) << pv::lastError();
  EXPECT_EQ(pv::wholeFileReads() - reads, 1u);
}

// Each scan passes over the whole image again, so the scans a file may hold
// are counted while it is read: one past the bound is a damaged image.
TEST_F(Graphs, JpegScansHaveABound) {
  pvtest::Bytes atBound = pvtest::progressiveJpegOfScans(8, 8, pv::kMaxJpegScans);
  pvtest::Bytes pastBound = pvtest::progressiveJpegOfScans(8, 8, pv::kMaxJpegScans + 1);
  int graph = pv::loadGraph(dir.write("at-bound.jpg", atBound).c_str());
  EXPECT_NE(graph, -1) << pv::lastError();
  int width = 0, height = 0;
  pv::getGraphSize(graph, &width, &height);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  EXPECT_EQ(pv::loadGraph(dir.write("past-bound.jpg", pastBound).c_str()), -1);
  EXPECT_NE(pv::lastError().find("past-bound.jpg: JPEG: more than 1000 scans"), std::string::npos) << pv::lastError();
}

// Loads of one file share its decoded pixels, yet each load stays a graph
// of its own: writing into one, or deleting it with everything derived from
// it, leaves the others as they were.
TEST_F(Graphs, LoadsOfOneFileShareTheirPixelsUntilWritten) {
  std::string path = dir.write("card.png", pvtest::encodePng(4, 3, card()));
  int first = pv::loadGraph(path.c_str());
  ASSERT_GT(first, 0) << pv::lastError();
  uint64_t once = pv::imageMemory();
  int second = pv::loadGraph(path.c_str());
  int secondCell = pv::deriveGraph(1, 1, 2, 2, second);
  ASSERT_GT(secondCell, 0);
  EXPECT_EQ(pv::imageMemory(), once);

  const uint32_t original = drawnPixel(first, 1, 1);
  ASSERT_EQ(pv::graphFilterBlt(secondCell, secondCell, pv::kFilterHsb, 0, 0, 0, 255), 0);
  EXPECT_EQ(drawnPixel(second, 1, 1), 0xFFFFFFFFu);  // its own cell changed
  EXPECT_EQ(drawnPixel(first, 1, 1), original);      // the other load did not
  EXPECT_GT(pv::imageMemory(), once);

  EXPECT_EQ(pv::deleteSharingGraph(second), 0);
  EXPECT_EQ(pv::getGraphSize(secondCell, nullptr, nullptr), -1);
  EXPECT_EQ(pv::getGraphSize(first, nullptr, nullptr), 0);
  EXPECT_EQ(pv::imageMemory(), once);

  // Written into, the file's pixels no longer stand for the file.
  ASSERT_EQ(pv::graphFilterBlt(first, first, pv::kFilterHsb, 0, 0, 0, 255), 0);
  int third = pv::loadGraph(path.c_str());
  EXPECT_EQ(drawnPixel(third, 1, 1), original);
  EXPECT_EQ(drawnPixel(first, 1, 1), 0xFFFFFFFFu);
}

// Images together stay within their bound: past it a load or a made graph
// fails, and deleting one makes room again.
TEST_F(Graphs, AllImagesTogetherHaveABound) {
  const int side = 4096;  // 64 MiB each
  const uint64_t each = uint64_t(side) * side * 4;
  std::vector<int> made;
  for (uint64_t held = 0; held + each <= pv::kMaxLiveImageBytes; held += each) {
    made.push_back(pv::makeGraph(side, side));
    ASSERT_GT(made.back(), 0) << pv::lastError();
  }
  EXPECT_EQ(pv::makeGraph(side, side), -1);
  EXPECT_NE(pv::lastError().find("images would take more than 256 MiB"), std::string::npos) << pv::lastError();
  std::string sheet = dir.write("sheet.png", pvtest::encodePng(side, 1, std::vector<uint32_t>(side, 0xFF102030)));
  EXPECT_EQ(pv::loadGraph(sheet.c_str()), -1);
  EXPECT_NE(pv::lastError().find("sheet.png: PNG: images would take more than"), std::string::npos) << pv::lastError();
  ASSERT_EQ(pv::deleteGraph(made.back()), 0);
  EXPECT_GT(pv::loadGraph(sheet.c_str()), 0) << pv::lastError();
}

// Rectangles and positions from scripts and files are compared without
// wrapping around the int range.
TEST_F(Graphs, RectanglesNearTheIntRangeNeverWrap) {
  int g = pv::makeGraph(64, 64);
  const struct {
    int x, y, width, height;
  } outside[] = {
      {1073741824, 0, 1073741824, 1}, {0, 1073741824, 1, 1073741824}, {1, 0, 2147483647, 1},
      {0, 1, 1, 2147483647},          {2147483647, 0, 1, 1},
  };
  for (const auto& r : outside) {
    EXPECT_EQ(pv::deriveGraph(r.x, r.y, r.width, r.height, g), -1) << r.x << " " << r.y;
  }
  const int far = 2147483647 - 8, nearFar = -2147483647 - 1 + 8;
  EXPECT_EQ(pv::drawRectGraph(far, far, 0, 0, 64, 64, g, true, false), 0);
  EXPECT_EQ(pv::drawRectGraph(nearFar, nearFar, 0, 0, 64, 64, g, true, true), 0);
  EXPECT_EQ(pv::drawRectGraph(0, 0, -2147483647 - 1, 0, 64, 64, g, true, false), 0);
  EXPECT_EQ(pv::drawRectGraph(far, 0, -2147483647 - 1, 0, 2147483647, 64, g, true, false), 0);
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
  EXPECT_EQ(drawnPixel(inner, 0, 0), 0xFF010100u);
  EXPECT_EQ(pv::deriveGraph(100, 0, 32, 48, g), -1);
  EXPECT_EQ(pv::deriveGraph(0, 0, 0, 10, g), -1);
  EXPECT_EQ(pv::deriveGraph(0, 0, 8, 8, 9999), -1);

  // Filtering into a cell changes what the sheet shows.
  pv::graphFilterBlt(cells[0], cells[0], pv::kFilterHsb, 0, 0, 0, 255);
  EXPECT_EQ(drawnPixel(g, 3, 3), 0xFFFFFFFFu);
}

TEST_F(Graphs, MakeDeleteAndDeleteSharing) {
  EXPECT_EQ(pv::graphCount(), 0);
  int blank = pv::makeGraph(5, 7);
  ASSERT_GT(blank, 0);
  int w, h;
  EXPECT_EQ(pv::getGraphSize(blank, &w, &h), 0);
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
  EXPECT_EQ(pv::deleteGraph(parent), 0);
  EXPECT_EQ(pv::getGraphSize(child, &w, &h), 0);  // keeps the shared pixels alive
  EXPECT_EQ(pv::deleteSharingGraph(child), 0);
  EXPECT_EQ(pv::getGraphSize(grandchild, &w, &h), -1);
  EXPECT_EQ(pv::getGraphSize(other, &w, &h), 0);
  EXPECT_EQ(pv::deleteGraph(child), -1);
  EXPECT_EQ(pv::getGraphSize(0, &w, &h), -1);  // 0 is never a graph
  EXPECT_EQ(pv::graphCount(), 2);
}

// Freeing many small groups beside a large one visits their own graphs
// alone, as a map of many one-tile tilesets beside a large one frees them:
// visiting the whole table for each group takes most of a minute here, past
// the limit (which only such a walk reaches: the deletions take a tenth of
// a second). Graphs derived and deleted one by one meanwhile leave the
// groups right.
TEST_F(Graphs, DeletingGroupsBesideALargeOneVisitsTheirGraphsAlone) {
  constexpr int kLarge = 300000, kSmall = 40000;
  int sheet = pv::makeGraph(8, 8);
  ASSERT_GT(sheet, 0);
  const int first = pv::deriveGraph(0, 0, 1, 1, sheet);
  for (int i = 1; i < kLarge; ++i) ASSERT_GT(pv::deriveGraph(i % 8, 0, 1, 1, sheet), 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(pv::deleteGraph(pv::deriveGraph(0, 0, 2, 2, sheet)), 0);
  std::vector<int> small;
  for (int i = 0; i < kSmall; ++i) small.push_back(pv::makeGraph(1, 1));
  int kept = pv::deriveGraph(0, 0, 1, 1, small[0]);
  ASSERT_EQ(pv::deleteGraph(small[0]), 0);
  const auto deadline = std::chrono::steady_clock::now() + pitvane::test::scaled(std::chrono::seconds(10));
  for (int i = 0; i < kSmall; ++i) {
    const int graph = i == 0 ? kept : small[std::size_t(i)];
    if (pv::deleteSharingGraph(graph) != 0) FAIL() << "group " << i << ": " << pv::lastError();
    if (i % 1000 == 0 && std::chrono::steady_clock::now() > deadline) FAIL() << "still deleting group " << i;
  }
  EXPECT_EQ(pv::graphCount(), kLarge + 1);
  EXPECT_EQ(pv::deleteSharingGraph(first), 0);
  EXPECT_EQ(pv::graphCount(), 0);
}
