// The one table of `lib`: game classes and global functions in the order
// scripts' `lib` lists them. Start-up walks it once, giving each class's
// record its name and member binder and defining each member. A getter hands out its class's singleton as
// a host-pointer value through the one template below.
#include "engine/script/script_globals.h"

#include <cstdint>
#include <string>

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
#include "engine/script/game_binding.h"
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
// largest int and the platform refuses it like any other rectangle that leaves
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
  std::string file = "data/" + stringArg(path);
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

// A member of `lib`: a game class (`record`, with its member binder, none
// for a class without script methods) or a global function.
struct LibMember {
  HostClassRecord* record;
  const char* name;
  HostClassCallback bindMembers;
  const NativeMethodDescriptor* function;
};

// A game class whose methods `T::bindScriptMembers` binds.
template <class T>
constexpr LibMember gameClass(const char* name) {
  return {&T::scriptClass, name, membersOf<&T::bindScriptMembers>, nullptr};
}

template <auto F>
constexpr LibMember function(const char* name) {
  return {nullptr, name, nullptr, &binding::Function<F>::descriptor};
}

template <auto F, HostClassRecord*... Classes>
constexpr LibMember typedFunction(const char* name) {
  return {nullptr, name, nullptr, &TypedMethod<F, Classes...>::descriptor};
}

// The order of `lib`'s members: a class's getter follows the class. Naming
// every record and binder here is also what links the binding files.
// clang-format off
constexpr LibMember kLibMembers[] = {
    gameClass<CActor>("CActor"),
    gameClass<HitResult>("HitResult"),
    gameClass<CCamera>("CCamera"),
    function<&getSingleton<CCamera>>("getCamera"),
    {&CMap::scriptClass, "CMap", nullptr, nullptr},  // no script methods
    gameClass<CMapManager>("CMapManager"),
    function<&getSingleton<CMapManager>>("getMapManager"),
    gameClass<CActorLibrary>("CActorLibrary"),
    function<&getSingleton<CActorLibrary>>("getActorLibrary"),
    gameClass<CActorManager>("CActorManager"),
    function<&getSingleton<CActorManager>>("getActorManager"),
    gameClass<CBGM>("CBGM"),
    function<&getSingleton<CBGM>>("getBGMManager"),
    gameClass<CSceneManager>("CSceneManager"),
    function<&getSingleton<CSceneManager>>("getSceneManager"),
    gameClass<CP2P>("CP2P"),
    function<&getSingleton<CP2P>>("getNetworkManager"),
    gameClass<CInput>("CInput"),
    function<&getSingleton<CInput>>("getInputManager"),
    gameClass<CRandom>("CRandom"),
    function<&getSingleton<CRandom>>("getRandomUtil"),
    function<&exitGame>("exit"),
    typedFunction<&loadTexture, kString, kInt, kInt, kInt, kInt>("loadTexture"),
};
// clang-format on

}  // namespace

// A class's record gets its name and binder here, before any script runs
// and so before any lookup on the class; its methods are still bound only
// when a lookup first misses.
void registerScriptGlobals() {
  Class* lib = Class::of(runtime_roots().lib);
  for (const LibMember& member : kLibMembers) {
    if (member.record) {
      registerGameClass(*member.record, member.name, member.bindMembers);
      lib->define_member(ScriptIdentifier(member.name), host_class(member.record)->value());
    } else {
      define_native_function(lib, ScriptIdentifier(member.name), undefined_value, 0, member.function, nullptr);
    }
  }
}

}  // namespace pitvane::engine
