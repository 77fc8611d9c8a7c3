// Sounds and the mixer: loading, voices, sample-exact loops, volume, streaming.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_data.h"

namespace pv = pitvane::platform;
using pvtest::ScratchDir;

namespace {

// Stereo samples with a different, recognisable value in every frame:
// left = frame, right = -frame (frames < 32768).
std::vector<int16_t> ramp(int frames) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    s[2 * i] = static_cast<int16_t>(i);
    s[2 * i + 1] = static_cast<int16_t>(-i);
  }
  return s;
}

std::vector<int16_t> mix(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  pv::mixSoundOutput(out.data(), frames);
  return out;
}

// The mixer is used without an audio device here: nothing else consumes it.
class Sounds : public ::testing::Test {
 protected:
  void SetUp() override { pv::setSoundDataMode(0); }
  void TearDown() override { pv::deleteAllSounds(); }
  int load(const std::string& name, const pvtest::Bytes& bytes, int buffers = 3) {
    int h = pv::loadSound(dir.write(name, bytes).c_str(), buffers);
    EXPECT_GT(h, 0) << pv::lastError();
    return h;
  }
  ScratchDir dir;
};

TEST_F(Sounds, OncePlayIsExactAndEnds) {
  int s = load("a.wav", pvtest::encodeWav(ramp(300), 2, 44100));
  EXPECT_EQ(pv::getSoundTotalFrames(s), 300);
  ASSERT_EQ(pv::playSound(s, pv::kPlayBack), 0);
  EXPECT_EQ(pv::isSoundPlaying(s), 1);
  std::vector<int16_t> out = mix(400);
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(out[2 * i], i < 300 ? i : 0) << i;
    EXPECT_EQ(out[2 * i + 1], i < 300 ? -i : 0) << i;
  }
  EXPECT_EQ(pv::isSoundPlaying(s), 0);
}

TEST_F(Sounds, LoopPointsAreSampleExact) {
  int s = load("loop.wav", pvtest::encodeWav(ramp(1000), 2, 44100));
  ASSERT_EQ(pv::setSoundLoopTarget(100, s), 0);
  ASSERT_EQ(pv::setSoundLoopEnd(300, s), 0);
  pv::playSound(s, pv::kPlayLoop);
  std::vector<int16_t> out = mix(1000);
  for (int k = 0; k < 1000; ++k) {
    int frame = k < 300 ? k : 100 + (k - 300) % 200;
    ASSERT_EQ(out[2 * k], frame) << "output frame " << k;
    ASSERT_EQ(out[2 * k + 1], -frame) << "output frame " << k;
  }
}

TEST_F(Sounds, LoopEndAtOrBeforeTargetMeansTheEnd) {
  // The music table gives "0,00" (both 0) and "44100,-1" (end = total length).
  int s = load("whole.wav", pvtest::encodeWav(ramp(50), 2, 44100));
  pv::setSoundLoopTarget(0, s);
  pv::setSoundLoopEnd(0, s);
  pv::playSound(s, pv::kPlayLoop);
  std::vector<int16_t> out = mix(120);
  for (int k = 0; k < 120; ++k) ASSERT_EQ(out[2 * k], k % 50) << k;
  pv::stopSound(s);

  pv::setSoundLoopTarget(20, s);
  pv::setSoundLoopEnd(static_cast<int>(pv::getSoundTotalFrames(s)), s);
  pv::playSound(s, pv::kPlayLoop);
  out = mix(90);
  for (int k = 0; k < 90; ++k) ASSERT_EQ(out[2 * k], k < 50 ? k : 20 + (k - 50) % 30) << k;
}

TEST_F(Sounds, VoicesAddUpAndAFourthPlayRestartsTheOldest) {
  int s = load("v.wav", pvtest::encodeWav(ramp(1000), 2, 44100));
  pv::playSound(s, pv::kPlayBack);
  mix(10);
  pv::playSound(s, pv::kPlayBack);  // voices at 10 and 0
  std::vector<int16_t> out = mix(5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[2 * k], (10 + k) + k);
  pv::playSound(s, pv::kPlayBack);  // third voice: 15, 5, 0
  pv::playSound(s, pv::kPlayBack);  // a fourth restarts the oldest (at 15): 0, 5, 0
  out = mix(3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(out[2 * k], k + (5 + k) + k) << k;
  pv::stopSound(s);
  EXPECT_EQ(pv::isSoundPlaying(s), 0);
  EXPECT_EQ(mix(4), std::vector<int16_t>(8, 0));

  int single = load("single.wav", pvtest::encodeWav(ramp(1000), 2, 44100), 1);
  pv::playSound(single, pv::kPlayBack);
  mix(7);
  pv::playSound(single, pv::kPlayBack);  // one buffer: restarts
  EXPECT_EQ(mix(1)[0], 0);
}

TEST_F(Sounds, VolumeCurveAndClamping) {
  std::vector<int16_t> loud(2000, 16000);
  int s = load("loud.wav", pvtest::encodeWav(loud, 2, 44100));
  struct Case {
    int volume;
    double gain;
  } cases[] = {{255, 1.0}, {128, (128 / 255.0) * (128 / 255.0)}, {0, 0.0}, {400, 1.0}, {-3, 0.0}};
  for (const Case& c : cases) {
    pv::setSoundVolume(c.volume, s);
    pv::playSound(s, pv::kPlayBack);
    EXPECT_NEAR(mix(1)[0], 16000 * c.gain, 1.0) << c.volume;
    pv::stopSound(s);
  }
}

TEST_F(Sounds, StopThenResumeWhereItLeftOff) {
  int s = load("r.wav", pvtest::encodeWav(ramp(500), 2, 44100));
  pv::playSound(s, pv::kPlayBack);
  mix(40);
  pv::stopSound(s);
  pv::playSound(s, pv::kPlayBack, false);
  EXPECT_EQ(mix(1)[0], 40);
}

TEST_F(Sounds, MonoAndOtherRates) {
  // Mono at 22050 Hz: a step from -64 to +64 (in 8-bit units).
  std::vector<int16_t> mono16(100);
  for (int i = 0; i < 100; ++i) mono16[i] = i < 50 ? -64 * 256 : 64 * 256;
  int s = load("mono.wav", pvtest::encodeWav(mono16, 1, 22050));
  EXPECT_EQ(pv::getSoundTotalFrames(s), 100);
  pv::playSound(s, pv::kPlayBack);
  std::vector<int16_t> out = mix(220);
  EXPECT_EQ(out[0], out[1]);  // mono goes to both sides
  EXPECT_EQ(out[2 * 10], -64 * 256);
  EXPECT_EQ(out[2 * 150], 64 * 256);  // 22050 Hz plays at half speed: frame 75
  EXPECT_EQ(out[2 * 210], 0);         // ended after 200 output frames
}

TEST_F(Sounds, StreamedOggLoopsLikeTheDecodedOne) {
  // A tone with a changing pitch so that every position sounds different.
  std::vector<int16_t> tone(44100 * 2);
  for (int i = 0; i < 44100; ++i) {
    double v = std::sin(i * (0.01 + i * 1e-6)) * 12000;
    tone[2 * i] = static_cast<int16_t>(v);
    tone[2 * i + 1] = static_cast<int16_t>(-v / 2);
  }
  pvtest::Bytes ogg = pvtest::encodeOgg(tone, 2, 44100);
  int memory = load("m.ogg", ogg);
  ASSERT_EQ(pv::setSoundDataMode(3), 0);
  int streamed = load("s.ogg", ogg);
  EXPECT_EQ(pv::getSoundTotalFrames(memory), 44100);
  EXPECT_EQ(pv::getSoundTotalFrames(streamed), 44100);

  // Reference: the whole decoded sound, played once.
  pv::playSound(memory, pv::kPlayBack);
  std::vector<int16_t> decoded = mix(44100);

  const int target = 12345, end = 30001;
  pv::setSoundLoopTarget(target, streamed);
  pv::setSoundLoopEnd(end, streamed);
  pv::playSound(streamed, pv::kPlayLoop);
  std::vector<int16_t> looped = mix(end + 2 * (end - target) + 10);
  for (size_t k = 0; k < looped.size() / 2; ++k) {
    size_t frame = k < end ? k : target + (k - end) % (end - target);
    ASSERT_EQ(looped[2 * k], decoded[2 * frame]) << "output frame " << k;
    ASSERT_EQ(looped[2 * k + 1], decoded[2 * frame + 1]) << "output frame " << k;
  }
}

TEST_F(Sounds, BadFilesAndHandles) {
  pvtest::Bytes wav = pvtest::encodeWav(ramp(100), 2, 44100);
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(20000), 2, 44100);
  struct Case {
    const char* name;
    pvtest::Bytes bytes;
  } cases[] = {
      {"cut.wav", pvtest::Bytes(wav.begin(), wav.begin() + 100)},
      {"cut.ogg", pvtest::Bytes(ogg.begin(), ogg.begin() + 60)},
      {"noise.ogg", pvtest::toBytes("OggS but nothing after it")},
      {"text.wav", pvtest::toBytes("just text")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pv::loadSound(dir.write(c.name, c.bytes).c_str()), -1) << c.name;
    EXPECT_NE(pv::lastError().find(c.name), std::string::npos) << pv::lastError();
  }
  EXPECT_EQ(pv::loadSound((dir.path() + "/none.ogg").c_str()), -1);
  EXPECT_EQ(pv::playSound(-1, pv::kPlayBack), -1);  // a failed load's handle
  EXPECT_EQ(pv::stopSound(-1), -1);
  EXPECT_EQ(pv::setSoundVolume(10, -1), -1);
  EXPECT_EQ(pv::getSoundTotalFrames(-1), -1);
  int s = load("ok.wav", wav);
  EXPECT_EQ(pv::playSound(s, 2), -1);
  EXPECT_EQ(pv::deleteSound(s), 0);
  EXPECT_EQ(pv::deleteSound(s), -1);
  EXPECT_EQ(pv::setSoundDataMode(9), -1);
}

// An Ogg file's length is what its last page claims: a claim the file
// cannot hold is refused at once instead of sizing the decoded samples.
TEST_F(Sounds, OggLengthClaimsAreCheckedBeforeDecoding) {
  // Long enough for several pages: the decoder counts from the first page's
  // position, so the claim must be the last page's alone.
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(100000), 2, 44100);
  const struct {
    const char* name;
    int64_t granule;
  } cases[] = {
      {"claims-2p62.ogg", int64_t(1) << 62},
      {"claims-2p40.ogg", int64_t(1) << 40},
      {"claims-3e8.ogg", 300000000},
  };
  for (int mode : {0, 3}) {
    pv::setSoundDataMode(mode);
    for (const auto& c : cases) {
      EXPECT_EQ(pv::loadSound(dir.write(c.name, pvtest::oggWithLastGranule(ogg, c.granule)).c_str()), -1) << c.name;
      EXPECT_NE(pv::lastError().find(std::string(c.name) + ": Ogg Vorbis: damaged (claims " +
                                     std::to_string(c.granule) + " frames, more than its"),
                std::string::npos)
          << pv::lastError();
    }
  }
}

// A rate outside what any sound card plays (here one that would make the
// mixer's resampling step through a handful of frames in a billion) is a
// damaged header, in both formats, whole or streamed.
TEST_F(Sounds, RatesOutsideThePlayableRangeAreRefused) {
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(20000), 2, 44100);
  const struct {
    const char* name;
    uint32_t rate;
  } cases[] = {{"rate-999", 999}, {"rate-384001", 384001}, {"rate-2e9", 2000000000}};
  for (int mode : {0, 3}) {
    pv::setSoundDataMode(mode);
    for (const auto& c : cases) {
      std::string oggName = std::string(c.name) + ".ogg", wavName = std::string(c.name) + ".wav";
      EXPECT_EQ(pv::loadSound(dir.write(oggName, pvtest::oggWithRate(ogg, c.rate)).c_str()), -1) << oggName;
      EXPECT_NE(pv::lastError().find(oggName + ": Ogg Vorbis: bad channel count or rate"), std::string::npos)
          << pv::lastError();
      EXPECT_EQ(pv::loadSound(dir.write(wavName, pvtest::encodeWav(ramp(100), 2, static_cast<int>(c.rate))).c_str()),
                -1);
      EXPECT_NE(pv::lastError().find(wavName + ": WAV: bad channel count or rate"), std::string::npos)
          << pv::lastError();
    }
  }
  for (uint32_t rate : {1000u, 384000u}) load("edge-" + std::to_string(rate) + ".ogg", pvtest::oggWithRate(ogg, rate));
}

// Lost pages are skipped, however many come in a row, both when the sound
// is decoded whole and when it is decoded while it plays.
TEST_F(Sounds, ManyGapsInAnOggFileAreSkipped) {
  std::vector<int16_t> samples = ramp(20000);
  pvtest::Bytes holey = pvtest::oggWithGaps(pvtest::encodeOgg(samples, 2, 44100), 2000);
  int whole = load("holey.ogg", holey);
  ASSERT_EQ(pv::getSoundTotalFrames(whole), 20000);
  pv::playSound(whole, pv::kPlayBack);
  std::vector<int16_t> decoded = mix(20000);
  pv::stopSound(whole);

  pv::setSoundDataMode(3);
  int streamed = load("holey-streamed.ogg", holey);
  ASSERT_EQ(pv::getSoundTotalFrames(streamed), 20000);
  pv::playSound(streamed, pv::kPlayBack);
  EXPECT_EQ(mix(20000), decoded);
}

// A file named many times (a define table may do so) is read and decoded
// once: every load of it shares the samples, or the kept file when
// streamed, and each stays a sound of its own. The memory goes when the last
// of them does, and a later load reads the file again.
TEST_F(Sounds, LoadsOfOneFileShareTheirSamples) {
  pvtest::Bytes wav = pvtest::encodeWav(ramp(1000), 2, 44100);
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(20000), 2, 44100);
  std::string wavPath = dir.write("effect.wav", wav), oggPath = dir.write("music.ogg", ogg);
  ASSERT_EQ(pv::soundMemory(), 0u);
  std::vector<int> handles;
  for (int i = 0; i < 30; ++i) handles.push_back(pv::loadSound(wavPath.c_str()));
  EXPECT_EQ(pv::soundMemory(), 1000u * 2 * sizeof(int16_t));
  pv::setSoundDataMode(3);
  for (int i = 0; i < 30; ++i) handles.push_back(pv::loadSound(oggPath.c_str()));
  EXPECT_EQ(pv::soundMemory(), 1000u * 2 * sizeof(int16_t) + ogg.size());
  for (int h : handles) ASSERT_GT(h, 0) << pv::lastError();
  // Loop points belong to each load: the first loops, the second plays once.
  pv::setSoundLoopTarget(0, handles[0]);
  pv::setSoundLoopEnd(500, handles[0]);
  pv::playSound(handles[0], pv::kPlayLoop);
  pv::playSound(handles[1], pv::kPlayBack);
  std::vector<int16_t> out = mix(1500);
  EXPECT_EQ(out[2 * 1200], 1200 % 500);  // the loop alone, on its third turn
  EXPECT_EQ(out[2 * 100], 100 + 100);    // both at frame 100
  // The same name with another size is another file.
  dir.write("effect.wav", pvtest::encodeWav(ramp(10), 2, 44100));
  int changed = pv::loadSound(wavPath.c_str());
  EXPECT_EQ(pv::getSoundTotalFrames(changed), 10);
  for (int h : handles) pv::deleteSound(h);
  pv::deleteSound(changed);
  EXPECT_EQ(pv::soundMemory(), 0u);
  int again = pv::loadSound(wavPath.c_str());
  EXPECT_EQ(pv::getSoundTotalFrames(again), 10);
  EXPECT_EQ(pv::soundMemory(), 10u * 2 * sizeof(int16_t));
}

// Every load asks the caller's check before it takes the samples (or, for
// a streamed file, keeps the bytes): sounds together stay within a bound.
TEST_F(Sounds, DecodingAsksForTheMemoryFirst) {
  namespace pd = pitvane::platform::detail;
  pvtest::Bytes wav = pvtest::encodeWav(ramp(1000), 2, 44100);
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(20000), 2, 44100);
  const struct {
    pvtest::Bytes bytes;
    bool stream;
    uint64_t asked;
    const char* format;
  } cases[] = {{wav, false, 4000, "WAV"}, {ogg, false, 80000, "Ogg Vorbis"}, {ogg, true, ogg.size(), "Ogg Vorbis"}};
  for (const auto& c : cases) {
    uint64_t asked = 0;
    pd::SoundData data;
    pitvane::platform::LoadFailure failure;
    auto refuse = [&](uint64_t bytes) {
      asked = bytes;
      return std::string("no room");
    };
    EXPECT_FALSE(pd::decodeSound(c.bytes, c.stream, data, failure, refuse));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(failure.why, std::string(c.format) + ": no room");
    EXPECT_TRUE(failure.forNow);  // deleting other sounds makes room
    EXPECT_TRUE(data.samples.empty() && data.encoded.empty());
  }
}

// Bytes outside the pages of an Ogg file (between two pages, or after the
// last) are looked for from the end by the decoder in steps that each read
// to the end: a long run of them is a damaged file, refused at once.
TEST_F(Sounds, LongJunkInAnOggFileIsRefused) {
  pvtest::Bytes ogg = pvtest::encodeOgg(ramp(20000), 2, 44100);
  const size_t secondPage = pvtest::oggPages(ogg).front().size();
  auto withJunk = [&](size_t at, size_t length) {
    pvtest::Bytes out = ogg;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), length, 0);
    return out;
  };
  for (int mode : {0, 3}) {
    pv::setSoundDataMode(mode);
    EXPECT_EQ(pv::getSoundTotalFrames(load("short-tail.ogg", withJunk(ogg.size(), 64 << 10))), 20000);
    const struct {
      const char* name;
      pvtest::Bytes bytes;
      size_t from;
    } cases[] = {{"long-tail.ogg", withJunk(ogg.size(), (64 << 10) + 1), ogg.size()},
                 {"long-gap.ogg", withJunk(secondPage, (64 << 10) + 1), secondPage}};
    for (const auto& c : cases) {
      // Named again, the file fails at once with the same reason: read
      // once in each mode, never again while it is unchanged.
      std::string path = dir.write(c.name, c.bytes);
      for (int again = 0; again < 3; ++again) {
        pv::clearLastError();
        const uint64_t reads = pv::wholeFileReads();
        EXPECT_EQ(pv::loadSound(path.c_str()), -1) << c.name;
        EXPECT_EQ(pv::wholeFileReads() - reads, again == 0 ? 1u : 0u) << c.name << " load " << again;
        EXPECT_NE(
            pv::lastError().find(std::string(c.name) +
                                 ": Ogg Vorbis: damaged (more than 65536 bytes that are not Ogg pages from byte " +
                                 std::to_string(c.from) + ")"),
            std::string::npos)
            << pv::lastError();
      }
    }
  }
}

// A sound in an archive that cannot be read fails with the archive's
// reason: the load looks the file up once, so the reason is not lost to a
// second lookup that finds the archive already refused.
TEST_F(Sounds, AnUnreadableArchiveIsTheLoadsReason) {
  dir.write("se.dat", pvtest::toBytes("not an archive"));
  EXPECT_EQ(pv::loadSound((dir.path() + "/se/hit.wav").c_str()), -1);
  EXPECT_NE(pv::lastError().find("se.dat: cannot be read"), std::string::npos) << pv::lastError();
}

}  // namespace
