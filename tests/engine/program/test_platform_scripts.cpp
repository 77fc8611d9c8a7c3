// Scripts that the program reads through the platform's files rather than
// compiles from disk: from the data archives (the global script and the
// scenes, at start-up and on a scene change, an actor folder whose files
// are all packed) and actors' code.byte files, as source text or as a
// serialised code unit. The archives and the unit are made here, with the
// key the program packs its archives with.
#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "engine/actor/actor_preset.h"
#include "engine/script/script_host.h"
#include "platform/files/archive.h"
#include "runtime/code/compile_interface.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/value_serializer.h"
#include "runtime/text/string_value.h"
#include "tests/engine/program/program_run.h"
#include "tests/platform/fixtures.h"

namespace {

using pitvane::test::ProgramRun;
using pvtest::toBytes;

// An actor that idles on one empty image and runs its script's "passive".
std::string idlerPreset() {
  actorPreset preset;
  auto image = boost::make_shared<CScriptImg>();
  image->img_wait = 1;
  auto again = boost::make_shared<CScriptTransition>();
  again->motion = "idle";
  preset.motion_map["idle"] = {image, again};
  preset.xylo_passive = true;
  return writePresetText(preset);
}

// The serialised code unit of `source`, as a program's build tools would
// write it.
pvtest::Bytes serialisedUnit(const std::string& source, const std::string& name) {
  CScriptHost::instance();
  ScriptValue code = compile_value(ScriptString::make(source), ScriptString::make(name));
  EXPECT_TRUE(code.truthy()) << name;
  ScriptValue stream = new_memory_stream();
  MemoryStream* bytes = as_memory_stream(stream);
  serialize_value(*bytes, code);
  return pvtest::Bytes(bytes->bytes(), bytes->bytes() + bytes->stream_size());
}

TEST(PlatformScripts, ArchivesAndCodeFilesAtStartUpAndOnASceneChange) {
  const std::string key = pitvane::platform::kDefaultArchiveKey;
  pvtest::ScratchDir game;
  pvtest::makeZip(game.path() + "/data/system.dat", {{"global.xylo", toBytes("println(\"global, packed\");\n")}}, key);
  pvtest::makeZip(
      game.path() + "/data/scene.dat",
      {{"start.xylo",
        toBytes("println(\"start top, packed\");\n"
                "init: fun(manager) {\n"
                "    manager.addSlotActorUpdate(0);\n"
                "    lib::getActorManager().add(\"packed\", \"idle\", 0);\n"
                "    lib::getActorManager().add(\"serial\", \"idle\", 0);\n"
                "}\n"
                "passive: fun(manager) { println(\"start passive\"); manager.changeScene(\"second\"); }\n")},
       {"second.xylo",
        serialisedUnit("println(\"second top, serialised\");\n"
                       "f: 0;\n"
                       "init: fun(manager) { println(\"second init\"); }\n"
                       "passive: fun(manager) { f++; println(\"second passive %d\"(f)); if (f == 2) lib::exit(); }\n",
                       "second.xylo")}},
      key);
  // The folder is listed from disk; everything in it comes from the archive.
  game.write("data/actor/packed/.keep", std::string());
  pvtest::makeZip(game.path() + "/data/actor.dat",
                  {{"packed/code/preset.act", toBytes(idlerPreset())},
                   {"packed/code/code.byte", toBytes("println(\"packed top\");\n"
                                                     "passive: fun(actor) { println(\"  packed passive\"); }\n")}},
                  key);
  game.write("data/actor/serial/code/preset.act", idlerPreset());
  game.write("data/actor/serial/code/code.byte",
             serialisedUnit("println(\"serial top\");\npassive: fun(actor) { println(\"  serial passive\"); }\n",
                            "serial.xylo"));

  ProgramRun run(game.path());
  EXPECT_EQ(run.ending(), "exit 0") << run.errors();
  EXPECT_EQ(run.output(),
            "global, packed\n"
            "packed top\n"
            "serial top\n"
            "start top, packed\n"
            "  packed passive\n"
            "  serial passive\n"
            "start passive\n"
            "second top, serialised\n"
            "second init\n"
            "  packed passive\n"
            "  serial passive\n"
            "second passive 1\n"
            "  packed passive\n"
            "  serial passive\n"
            "second passive 2\n");
}

// A serialised unit cut short names its file on standard error, as a
// code.byte that does not compile does; the actor has no code and the game
// goes on.
TEST(PlatformScripts, ADamagedSerialisedUnitNamesItsFile) {
  pvtest::ScratchDir game;
  game.write("data/scene/start.xylo",
             "f: 0;\n"
             "init: fun(manager) { lib::getActorManager().add(\"damaged\", \"idle\", 0); }\n"
             "passive: fun(manager) { f++; if (f == 2) lib::exit(); }\n");
  game.write("data/actor/damaged/code/preset.act", idlerPreset());
  pvtest::Bytes unit = serialisedUnit(
      "println(\"damaged top\");\npassive: fun(actor) { println(\"  damaged passive %d\"(1 + 2 * 3)); }\n",
      "damaged.xylo");
  unit.resize(unit.size() / 2);
  game.write("data/actor/damaged/code/code.byte", unit);

  ProgramRun run(game.path());
  EXPECT_EQ(run.ending(), "exit 0") << run.errors();
  EXPECT_NE(run.errors().find("data/actor/damaged/code/code.byte: damaged: it cannot be read as compiled code\n"),
            std::string::npos)
      << run.errors();
  EXPECT_EQ(run.output().find("damaged top"), std::string::npos) << run.output();
}

}  // namespace
