// Opens a real window, draws a few images with different blend and sampling
// modes, plays a short sound, and optionally saves the back screen as PNG.
//   platform_demo [frames] [screenshot.png]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fixtures.h"
#include "platform/platform.h"

namespace pv = pitvane::platform;

namespace {

// Fills a w x h pixel buffer row by row from colour(x, y, w, h), encodes it as PNG in memory and
// loads that through the memory loader, so the demo needs no image files on disk.
int makeGraph(int w, int h, uint32_t (*colour)(int, int, int, int)) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = colour(x, y, w, h);
  pvtest::Bytes png = pvtest::encodePng(w, h, px);
  return pv::loadGraphFromMemory(png.data(), static_cast<int>(png.size()), "demo");
}

uint32_t checker(int x, int y, int, int) { return ((x / 8 + y / 8) % 2) ? 0xFFF0C020u : 0xFF2040C0u; }

// Maps each pixel centre into [-1, 1] on both axes; outside the unit circle the pixel is fully
// transparent, and inside it alpha falls as 1 - r², so r = 0.5 gives alpha 191.
uint32_t disc(int x, int y, int w, int h) {
  double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1, r = std::sqrt(dx * dx + dy * dy);
  if (r > 1) return 0;
  uint32_t a = static_cast<uint32_t>(255 * (1 - r * r));
  return a << 24 | 0xFF4020u;
}

// Opaque only where y/2 < x < w - 1 - y/2, a band that narrows by one pixel on each side every two
// rows; with w 32, row 14 keeps x from 8 to 23.
uint32_t arrow(int x, int y, int w, int) { return (x < w - 1 - y / 2 && x > y / 2) ? 0xFFFFFFFFu : 0x00000000u; }

}  // namespace

int main(int argc, char** argv) {
  // With no arguments the demo runs 120 frames; atoi returns 0 for a non-number, which runs no
  // frames at all.
  int frames = argc > 1 ? std::atoi(argv[1]) : 120;
  std::string shot = argc > 2 ? argv[2] : "";
  pv::setWindowIconResource(101);
  pv::setWindowTitle("Pitvane platform demo");
  pv::setGraphMode(400, 300, 32, 60);
  pv::setWindowMode(true);
  if (pv::init() != 0) {
    std::fprintf(stderr, "init failed: %s\n", pv::lastError().c_str());
    return 1;
  }
  int board = makeGraph(32, 32, checker);
  int glow = makeGraph(64, 64, disc);
  int pointer = makeGraph(32, 16, arrow);
  // A quarter second of interleaved stereo at 44100 Hz is 11025 frames of two samples; each frame
  // puts the same sine value in both channels, advancing 0.06 radians per frame.
  std::vector<int16_t> beep(44100 / 4 * 2);
  for (size_t i = 0; i < beep.size() / 2; ++i)
    beep[2 * i] = beep[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(i * 0.06));
  // loadSound takes a path, so the WAV is written into a scratch folder that is removed only when
  // main returns.
  pvtest::ScratchDir dir;
  int sound = pv::loadSound(dir.write("beep.wav", pvtest::encodeWav(beep, 2, 44100)).c_str());
  pv::playSound(sound, pv::kPlayBack);

  pv::setBackgroundColour(0, 128, 128);
  // The loop ends after `frames` frames, or earlier once processMessages returns non-zero.
  for (int f = 0; f < frames && pv::processMessages() == 0; ++f) {
    pv::clearDrawScreen();
    pv::setDrawBlendMode(pv::kBlendNone, 255);
    pv::setDrawSampling(0);
    pv::drawGraph(10, 10, board, true);                                // 1:1
    pv::drawQuadGraph(60, 10, 140, 10, 140, 90, 60, 90, board, true);  // nearest, enlarged
    pv::setDrawSampling(1);
    pv::drawQuadGraph(160, 10, 240, 10, 240, 90, 160, 90, board, true);  // bilinear, enlarged
    double t = f * 0.05;
    // (rx, ry) is a radius-40 vector turning 0.05 radians a frame; with its perpendicular it
    // places the four corners at centre ± both vectors, which gives a square 80 pixels across that
    // rotates.
    int cx = 320, cy = 60, rx = static_cast<int>(40 * std::cos(t)), ry = static_cast<int>(40 * std::sin(t));
    pv::drawQuadGraph(cx - rx + ry, cy - ry - rx, cx + rx + ry, cy + ry - rx, cx + rx - ry, cy + ry + rx, cx - rx - ry,
                      cy - ry + rx, board, true);  // rotating
    pv::setDrawSampling(0);
    pv::drawQuadGraph(10, 120, 90, 120, 90, 160, 10, 160, pointer, true);      // arrow to the right
    // Swapping the left and right x coordinates maps the graph's left edge to the right, mirroring
    // it.
    pv::drawQuadGraph(190, 120, 110, 120, 110, 160, 190, 160, pointer, true);  // mirrored
    const int modes[] = {pv::kBlendAlpha, pv::kBlendAdd, pv::kBlendSubtract, pv::kBlendMultiply, pv::kBlendInvert};
    // For each mode an opaque 32 x 32 checker is drawn first, then the glow at parameter 200,
    // offset into it, so each blend shows against the same pattern.
    for (int i = 0; i < 5; ++i) {
      pv::setDrawBlendMode(pv::kBlendNone, 255);
      pv::drawRectGraph(10 + i * 78, 190, 0, 0, 32, 32, board, false);
      pv::setDrawBlendMode(modes[i], 200);
      pv::drawGraph(10 + i * 78 + 8, 200, glow, true);
    }
    pv::present();
  }
  // The back screen is read after the last present; backScreenPixels fills w and h.
  if (!shot.empty()) {
    int w, h;
    const uint32_t* px = pv::backScreenPixels(&w, &h);
    pvtest::writePngFile(shot, w, h, px);
  }
  pv::shutdown();
  return 0;
}
