/*
 * RestartAfter starts the Restart coroutine, which spreads the teardown and the load over several
 * frames. The component's own object has to survive the teardown, because the coroutine still has
 * the scene load to do after it.
 */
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

namespace
{
// Null text becomes an empty string, which never equals kKeptRoot.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace

// Only builds the wait; time passes once a coroutine yields it.
Ref<RealtimeWait> LevelRestarter::WaitRealtime(float seconds)
{
    Ref<RealtimeWait> wait = ScriptRuntime::New<RealtimeWait>();
    wait->duration = seconds;
    return wait;
}

Ref<Ostrevan::RoutineHandle> LevelRestarter::RestartAfter(float delay)
{
    return StartRoutine(Restart(delay));
}

Ref<System::Collections::IEnumerator> LevelRestarter::Restart(float delay)
{
    if (delay != 0.0f)
        co_yield Ref<System::Object>(WaitRealtime(delay));
    else
        co_yield Ref<System::Object>();
    Ref<System::Array<Object>> objects = RestartDetail::AllGameObjects();
    // Compared by pointer below, so another object of the same name is not spared.
    Ref<GameObject> own = get_gameObject();
    for (int32_t i = 0; objects && i < objects->Length(); ++i)
    {
        Ref<GameObject> go = ScriptRuntime::Cast<GameObject>((*objects)[i].Get());
        if (!go)
            continue;
        // The name tested is the root's, so a deeply nested child of "Persistent" is kept whatever
        // its own name.
        const bool kept = go.Get() == own.Get() ||
                          Utf8(go->get_transform()->get_root()->get_gameObject()->get_name()) == kKeptRoot;
        if (kept)
            RestartDetail::LogInfo(kKeptPrefix + Utf8(go->get_name()) + kKeptSuffix);
        else
            Object::Destroy(go);
    }
    // The time scale outlives a scene load, so a restart from a paused game would otherwise begin
    // paused.
    QuarnEngine::Time::set_timeScale(1.0f);
    co_yield Ref<System::Object>();
    QuarnEngine::SceneManagement::SceneManager::LoadScene(kFirstScene);
}
} // namespace Brenvik
