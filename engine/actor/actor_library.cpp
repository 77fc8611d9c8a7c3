// The actor library's tables and their start-up loading.
#include "engine/actor/actor_library.h"

#include <algorithm>
#include <new>
#include <boost/filesystem.hpp>

#include "engine/data/archive_io.h"
#include "engine/input/command_archive.h"
#include "engine/kit_port.h"
#include "engine/process_exit.h"
#include "engine/scene_slots.h"
#include "engine/script/script_host.h"
#include "engine/sound/sound_effects.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/draw/graph.h"

namespace pitvane::engine {

CActorLibrary& CActorLibrary::instance() {
  static CActorLibrary library;
  return library;
}

void CActorLibrary::addPreset(const std::string& name, const actorPreset& preset) {
  if (presets.count(name)) erasePreset(name);
  presets[name] = preset;
}

void CActorLibrary::erasePreset(const std::string& name) {
  auto found = presets.find(name);
  if (found == presets.end()) return;
  for (const auto& [file, graph] : found->second.textures) pitvane::platform::deleteGraph(graph);
  presets.erase(found);
}

void CActorLibrary::setCommand(const std::string& name, const CCommand& table) {
  auto found = presets.find(name);
  if (found != presets.end()) found->second.commandTable = table;
}

// A repeated texture name keeps the later handle; the earlier graph stays
// loaded, as nothing else refers to it.
void CActorLibrary::loadTextures() {
  for (auto& [name, preset] : presets)
    for (const std::string& file : preset.texture_list)
      preset.textures[file] = platformKit().loadGraph("data/actor/" + name + "/tex/" + file);
}

// An actor folder without a script of its own inherits the code loaded
// last (the host's result), as start-up has always behaved.
void CActorLibrary::loadXylo(const std::string& name) {
  auto found = presets.find(name);
  if (found == presets.end()) return;
  found->second.scriptCode = ScriptValue();
  const std::string source = "data/actor/" + name + "/code/script.xylo";
  boost::system::error_code error;
  auto status = boost::filesystem::status(source, error);
  CScriptHost& host = CScriptHost::instance();
  if (!error && status.type() != boost::filesystem::file_not_found)
    host.compileSource(source);
  else
    host.loadCompiled("data/actor/" + name + "/code/code.byte");
  found->second.scriptCode = host.result();
}

void CActorLibrary::loadSoundEffects() { soundEffects = loadSoundEffectTable(); }

const actorPreset* CActorLibrary::find(const std::string& name) const {
  auto found = presets.find(name);
  return found == presets.end() ? nullptr : &found->second;
}

int CActorLibrary::soundEffect(const std::string& name) const {
  auto found = soundEffects.find(name);
  return found == soundEffects.end() ? -1 : found->second;
}

namespace {

// The whole file through the platform; nothing when it does not know it
// (neither on disk nor in an archive). One it knows but cannot read whole
// (damaged, larger than any file is read) ends the program naming it.
std::optional<std::string> readPlatformFile(const std::string& path) {
  if (pitvane::platform::fileSize(path.c_str()) == -1) return std::nullopt;
  auto bytes = pitvane::platform::readWholeFile(path.c_str());
  if (!bytes) endWithDataError(path, pitvane::platform::lastError());
  try {
    return std::string(bytes->begin(), bytes->end());
  } catch (const std::bad_alloc&) {
    endWithDataError(path, "too large to read (out of memory)");
  }
}

bool lessIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return (unsigned char)lower(x) < (unsigned char)lower(y);
  });
}

}  // namespace

void CActorLibrary::loadFolder(const std::string& name) {
  const std::string code = "data/actor/" + name + "/code/";
  auto presetText = readPlatformFile(code + "preset.act");
  if (!presetText) return;
  actorPreset preset;
  preset.archiveFile = code + "preset.act";
  std::string problem = readPresetText(*presetText, preset);
  if (!problem.empty()) endWithDataError(preset.archiveFile, problem);
  addPreset(name, preset);
  if (auto commandText = readPlatformFile(code + "command.dat")) {
    CCommand table;
    std::string commandProblem = readCommandArchiveText(*commandText, table);
    if (!commandProblem.empty()) endWithDataError(code + "command.dat", commandProblem);
    setCommand(name, table);
  }
  loadXylo(name);
}

// The listing is sorted so that every file system gives the same order; a
// missing folder has no entries. Entries are not filtered: one without a
// readable preset archive is skipped by loadFolder.
void CActorLibrary::loadFolders() {
  std::vector<std::string> names;
  boost::system::error_code error;
  for (boost::filesystem::directory_iterator it("data/actor", error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::stable_sort(names.begin(), names.end(), lessIgnoringAsciiCase);
  for (const std::string& name : names) loadFolder(name);
}

void createActorLibrary() { CActorLibrary::instance(); }

void loadActorLibrary() {
  CActorLibrary& library = CActorLibrary::instance();
  library.loadFolders();
  library.loadTextures();
  library.loadSoundEffects();
}

}  // namespace pitvane::engine
