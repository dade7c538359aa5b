/*
 * Initialisation fills in the references that are still empty, waits for the gate to be
 * initialised and then starts the process. The process passes its delay, the end of the gate and
 * the permission check in that order, and only then reads the destination, so a choice made during
 * the waits still counts. The load itself goes through SceneLoadGate, which runs the callback
 * subscribed there.
 */
#include "Game/SceneRequests/SceneTargetLoader.h"

#include "Game/SceneRequests/ISceneLoadPermit.h"
#include "Game/SceneRequests/SceneLoadGate.h"
#include "Game/SceneRequests/SceneTarget.h"
#include "Game/UiState/MenuState.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
void SceneTargetLoader::Ctor()
{
    Ostrevan::TaskBehaviour::Ctor();
}

Ref<System::Object> SceneTargetLoader::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SceneTargetLoader::Initialize()
{
    // What the scene data set is kept; the gate is scene data only (a lookup of its type would find this).
    const Ref<System::Object> done = Ostrevan::Routine::get_Completed();
    // The completed routine fills the place of a lookup that is not needed, so the set below gets
    // four entries in every case.
    Ref<System::Object> findTarget = sceneTarget ? done : Ref<System::Object>(ResolveComponent<SceneTarget>(this, sceneTarget));
    Ref<System::Object> findMenu =
        menuState ? done : Ref<System::Object>(ResolveComponent<MenuState>(this, menuState, {}, false, false));
    Ref<System::Object> gateReady = gate ? Ref<System::Object>(WaitUntilCompleted(gate)) : done;
    co_yield Ostrevan::RoutineSet::Of4(Ostrevan::TaskBehaviour::OnInitialize(), findTarget, findMenu, gateReady);
    Run(0, Ref<Ostrevan::ExtendedBehaviour>());
}

Ref<System::Collections::IEnumerator> SceneTargetLoader::RunRoutine(int32_t)
{
    // Game time: the wait stands still while the time scale is near 0.
    if (loadDelay != 0.0f)
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(loadDelay));
    if (gate)
        co_yield Ref<System::Object>(WaitUntilTaskEnded(gate));
    if (menuState && menuState->loadNeedsPermit)
    {
        Ref<ISceneLoadPermit> permit = ScriptRuntime::As<ISceneLoadPermit>(gate.Get());
        // A missing gate, or one that does not implement ISceneLoadPermit, counts as a refusal.
        // Without a menu state this check is skipped and the load goes ahead.
        if (!gate || !permit || !permit->get_AllowsLoad())
            co_return;
    }
    LoadDestination();
}

void SceneTargetLoader::LoadDestination()
{
    // The 0 for a missing target matches neither destination, so nothing loads.
    const int32_t destination = sceneTarget ? sceneTarget->get_Current() : 0;
    if (destination == SceneDestinations::kMain)
        SceneLoadGate::LoadScene(System::String::FromUtf8(kMainScene), true);
    else if (destination == SceneDestinations::kMenu)
        SceneLoadGate::LoadScene(System::String::FromUtf8(kMenuScene), true);
}
} // namespace Brenvik
