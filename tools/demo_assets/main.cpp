// make-demo-assets GAME_FOLDER: writes the demo game's images, sounds, their
// define files, the stage map and the actor archives under GAME_FOLDER/data. The output is the same bytes
// on every run, so the committed assets can be checked against it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demo_assets/art.h"
#include "tools/demo_assets/labels.h"
#include "tools/demo_assets/presets.h"
#include "tools/demo_assets/sound.h"
#include "tools/demo_assets/stage_map.h"
#include "tools/media/encoders.h"

namespace fs = std::filesystem;
using namespace pitvane::demo_assets;

namespace {

// Set by main before any writer runs; every path written is relative to it.
fs::path root;

void save(const Canvas& canvas, const std::string& relative) {
  fs::path path = root / relative;
  // Parent folders are created before each write, so the tool also works on an empty game folder.
  fs::create_directories(path.parent_path());
  canvas.savePng(path.string());
}

void writeBytes(const std::string& relative, const pitvane::media::Bytes& bytes) {
  fs::path path = root / relative;
  fs::create_directories(path.parent_path());
  // Binary mode writes exactly the given bytes with no newline translation; any stream failure is
  // turned into an exception.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const std::string& relative, const std::string& text) {
  writeBytes(relative, pitvane::media::Bytes(text.begin(), text.end()));
}

void makeImages() {
  save(tileSheet(), "data/map/stage/tiles.png");
  save(sky(800, 450), "data/map/stage/sky.png");
  save(hills(1600, 450), "data/map/stage/hills.png");
  // Indexed by the pose number, so this order must match the HeroPose enum.
  const char* poses[] = {"stand", "walk1", "walk2", "jump", "attack", "cast"};
  for (int p = kStand; p <= kCast; ++p)
    save(hero(static_cast<HeroPose>(p)), std::string("data/actor/hero/tex/") + poses[p] + ".png");
  save(slime(0, false), "data/actor/slime/tex/slime1.png");
  save(slime(1, false), "data/actor/slime/tex/slime2.png");
  save(slime(0, true), "data/actor/slime/tex/slime_hit.png");
  save(fireball(0), "data/actor/fireball/tex/fire1.png");
  save(fireball(1), "data/actor/fireball/tex/fire2.png");
  save(spark(), "data/actor/spark/tex/spark.png");
  for (int d = 0; d < 10; ++d) save(digit(d), "data/actor/digit/tex/" + std::to_string(d) + ".png");
  for (const Label& l : demoLabels()) save(l.picture(), "data/actor/text/tex/" + l.name + ".png");
}

void makeArchives() {
  for (const ArchiveFile& file : demoArchives()) writeText(file.path, file.text);
}

void makeMap() { writeText("data/map/stage/map.json", stageMapJson()); }

void makeSounds() {
  const struct {
    Effect effect;
    const char* name;
  } effects[] = {
      {kJumpSound, "jump"}, {kShotSound, "shot"}, {kHitSound, "hit"}, {kDefeatSound, "defeat"}, {kClearSound, "clear"}};
  std::string define;
  for (const auto& e : effects) {
    writeBytes(std::string("data/se/") + e.name + ".wav", pitvane::media::encodeWav(effect(e.effect), 1, kSampleRate));
    // Each sound's define line has the form "jump.wav,jump", the file name followed by the sound's
    // name.
    define += std::string(e.name) + ".wav," + e.name + "\n";
  }
  writeText("data/se/define.txt", define);

  Music music = stageMusic();
  // Encoded as two-channel audio at kSampleRate; the define line records the file name, the loop
  // start and end from Music, and the name "stage".
  writeBytes("data/bgm/stage.ogg", pitvane::media::encodeOgg(music.samples, 2, kSampleRate));
  writeText("data/bgm/define.txt",
            "stage.ogg," + std::to_string(music.loopStart) + "," + std::to_string(music.loopEnd) + ",stage\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with status 2, and a failure while writing exits with status 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-demo-assets GAME_FOLDER\n");
    return 2;
  }
  root = argv[1];
  // Any exception stops the remaining steps, and files that were already written stay in place.
  try {
    makeImages();
    makeMap();
    makeArchives();
    makeSounds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-demo-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
