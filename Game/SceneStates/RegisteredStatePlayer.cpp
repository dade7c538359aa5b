/*
 * Hands the state name from an animation event to the SceneStateDirector singleton, fetched at
 * each call, and keeps no state itself.
 */
#include "Game/SceneStates/RegisteredStatePlayer.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void RegisteredStatePlayer::PlayState(Ref<System::String> stateName)
{
    Ostrevan::Singleton<SceneStateDirector>::get_Instance()->PlayRegisteredState(stateName);
}
} // namespace Brenvik
