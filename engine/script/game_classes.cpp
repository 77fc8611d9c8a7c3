// Every game class's script record, with its script name and the binder of
// its methods, in one list. The records are defined here and nowhere else:
// lib's table (script_globals.cpp) names each record, so linking lib always
// links this file and with it every registration, whichever object files
// hold the classes and their binders.
#include "engine/script/game_classes.h"

#include "engine/actor/actor.h"
#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/actor/hit_result.h"
#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/net/p2p.h"
#include "engine/random.h"
#include "engine/scene_manager.h"
#include "engine/script/script_class.h"
#include "engine/sound/bgm.h"
#include "engine/world/map_manager.h"

HostClassRecord CActor::scriptClass;
HostClassRecord HitResult::scriptClass;
HostClassRecord CActorManager::scriptClass;
HostClassRecord CActorLibrary::scriptClass;
HostClassRecord CCamera::scriptClass;
HostClassRecord pitvane::engine::CMap::scriptClass;
HostClassRecord pitvane::engine::CMapManager::scriptClass;
HostClassRecord pitvane::engine::CBGM::scriptClass;
HostClassRecord CSceneManager::scriptClass;
HostClassRecord CP2P::scriptClass;
HostClassRecord pitvane::engine::CInput::scriptClass;
HostClassRecord CRandom::scriptClass;

namespace pitvane::engine {

namespace {

// Filled during static initialisation, in this order, before main() runs.
const GameClassRegistration kGameClasses[] = {
    {CActor::scriptClass, "CActor", membersOf<bindActor>},
    {HitResult::scriptClass, "HitResult", membersOf<bindHitResult>},
    {CActorManager::scriptClass, "CActorManager", membersOf<bindActorManager>},
    {CActorLibrary::scriptClass, "CActorLibrary", membersOf<bindActorLibrary>},
    {CCamera::scriptClass, "CCamera", membersOf<bindCamera>},
    {CMap::scriptClass, "CMap"},
    {CMapManager::scriptClass, "CMapManager", membersOf<bindMapManager>},
    {CBGM::scriptClass, "CBGM", membersOf<bindBgm>},
    {CSceneManager::scriptClass, "CSceneManager", membersOf<bindSceneManager>},
    {CP2P::scriptClass, "CP2P", membersOf<bindP2P>},
    {CInput::scriptClass, "CInput", membersOf<bindInput>},
    {CRandom::scriptClass, "CRandom", membersOf<bindRandom>},
};

}  // namespace

}  // namespace pitvane::engine
