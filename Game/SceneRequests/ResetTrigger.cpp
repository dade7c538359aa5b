/*
 * Runs each trigger call as a routine, which on the first call puts a LevelRestarter on a new
 * object and starts its delayed restart, and later finds the triggered flag set.
 */
#include "Game/SceneRequests/ResetTrigger.h"

#include "Game/SceneRequests/LevelRestarter.h"
#include "Game/SceneRequests/RestartDetail.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Object;

Ref<Ostrevan::RoutineHandle> ResetTrigger::Trigger()
{
    return StartRoutine(Run());
}

Ref<System::Collections::IEnumerator> ResetTrigger::Run()
{
    if (triggered)
    {
        RestartDetail::LogInfo(kAlreadyText);
    }
    else
    {
        RestartDetail::LogInfo(StartText());
        triggered = true;
        // The restarter gets its own object because the teardown also destroys the trigger's
        // object.
        Ref<GameObject> holder = ScriptRuntime::New<GameObject>();
        holder->AddComponent<LevelRestarter>()->RestartAfter(kRestartDelay);
    }
    // This yield makes the function a coroutine, as its IEnumerator result needs; both branches
    // have done their work by then.
    co_yield Ref<System::Object>();
}
} // namespace Brenvik
