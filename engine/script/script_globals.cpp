// The registration table of `lib`: game classes and global functions in the
// order scripts' `lib` lists them. A getter hands out its class's singleton
// as a host-pointer value through the one template below; the classes
// themselves are named and given their binders in game_classes.cpp.
#include "engine/script/script_globals.h"

#include <cstdint>
#include <string>
#include <variant>

#include "engine/actor/actor.h"
#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/actor/hit_result.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/load_report.h"
#include "engine/net/p2p.h"
#include "engine/process_exit.h"
#include "engine/random.h"
#include "runtime/core/runtime_roots.h"
#include "engine/scene_manager.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/sound/bgm.h"
#include "engine/world/map_manager.h"
#include "platform/draw/graph.h"
#include "runtime/library/array.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/native.h"

namespace pitvane::engine {

namespace {

template <class T>
ScriptValue getSingleton(const ScriptValue&) {
  return singletonValue<T>();
}

void exitGame(const ScriptValue&) { endProcess(0); }

// A cell's corner, column times size, worked out in 64 bits: a position past
// the int range cannot be a cell of any graph, so it is passed on as the
// largest int and the kit refuses it like any other rectangle that leaves
// the graph.
int32_t cellCorner(int32_t index, int32_t size) {
  int64_t corner = int64_t(index) * size;
  return corner > INT32_MAX ? INT32_MAX : corner < INT32_MIN ? INT32_MIN : int32_t(corner);
}

// The most cells one call may cut: 65,536 (a 4096 x 4096 sheet in 16 x 16
// cells). Each cell is a graph record and an Array element, some 100 bytes,
// so one call takes at most about 7 MB whatever its counts say.
constexpr int64_t kMaxTextureCells = 65536;

// The source graph stays loaded (its cells share its pixels); a failed load
// gives cells of -1 without deriving each one, and a count of zero or less
// an empty array. A call asking for more cells than the bound loads nothing
// and gets an empty array, reported like a broken image.
ScriptValue loadTexture(const ScriptValue&, const ScriptValue& path, int32_t xCount, int32_t yCount, int32_t width,
                        int32_t height) {
  std::string file = "data/" + textOf(path);
  ScriptValue cells = new_array(0);
  if (xCount > 0 && yCount > 0 && int64_t(xCount) * yCount > kMaxTextureCells) {
    reportBrokenAsset(file, "load texture: " + file + ": " + std::to_string(xCount) + " x " + std::to_string(yCount) +
                                " cells are more than the " + std::to_string(kMaxTextureCells) + " one call may cut");
    return cells;
  }
  int graph = reportIfFailed(platform::loadGraph(file.c_str()), file);
  Array* array = array_of(cells);
  for (int32_t row = 0; row < yCount; ++row)
    for (int32_t column = 0; column < xCount; ++column)
      array->push_back(ScriptValue::from_int(
          graph == -1
              ? -1
              : platform::deriveGraph(cellCorner(column, width), cellCorner(row, height), width, height, graph)));
  return cells;
}

struct ClassEntry {
  HostClassRecord* record;
};
struct FunctionEntry {
  const char* name;
  const NativeMethodDescriptor* descriptor;
};
using Entry = std::variant<ClassEntry, FunctionEntry>;

template <auto F>
constexpr FunctionEntry function(const char* name) {
  return {name, &binding::Function<F>::descriptor};
}

// The order of `lib`'s members: a class's getter follows the class. Naming
// every record here is also what links game_classes.cpp.
const Entry kLibMembers[] = {
    ClassEntry{&CActor::scriptClass},
    ClassEntry{&HitResult::scriptClass},
    ClassEntry{&CCamera::scriptClass},
    function<&getSingleton<CCamera>>("getCamera"),
    ClassEntry{&CMap::scriptClass},
    ClassEntry{&CMapManager::scriptClass},
    function<&getSingleton<CMapManager>>("getMapManager"),
    ClassEntry{&CActorLibrary::scriptClass},
    function<&getSingleton<CActorLibrary>>("getActorLibrary"),
    ClassEntry{&CActorManager::scriptClass},
    function<&getSingleton<CActorManager>>("getActorManager"),
    ClassEntry{&CBGM::scriptClass},
    function<&getSingleton<CBGM>>("getBGMManager"),
    ClassEntry{&CSceneManager::scriptClass},
    function<&getSingleton<CSceneManager>>("getSceneManager"),
    ClassEntry{&CP2P::scriptClass},
    function<&getSingleton<CP2P>>("getNetworkManager"),
    ClassEntry{&CInput::scriptClass},
    function<&getSingleton<CInput>>("getInputManager"),
    ClassEntry{&CRandom::scriptClass},
    function<&getSingleton<CRandom>>("getRandomUtil"),
    function<&exitGame>("exit"),
    function<&loadTexture>("loadTexture"),
};

}  // namespace

void registerScriptGlobals() {
  Class* lib = Class::of(runtime_roots().lib);
  for (const Entry& entry : kLibMembers) {
    if (const auto* c = std::get_if<ClassEntry>(&entry)) {
      lib->define_member(ScriptIdentifier(c->record->name), host_class(c->record)->value());
    } else {
      const auto& f = std::get<FunctionEntry>(entry);
      define_native_function(lib, ScriptIdentifier(f.name), undefined_value, 0, f.descriptor, nullptr);
    }
  }
}

}  // namespace pitvane::engine
