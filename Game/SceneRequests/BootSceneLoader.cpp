/*
 * Runs the start-up as one coroutine of waits in a fixed order: the base initialisation, the
 * start-up task, each service, then the delay. The load is requested only after the last of them.
 */
#include "Game/SceneRequests/BootSceneLoader.h"

#include "Game/SceneRequests/SceneTargetLoader.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"

#include <string>
#include <string_view>

namespace Brenvik
{
// The scene name is spelled in two classes; this stops the build when they differ.
static_assert(std::string_view(BootSceneLoader::kMainScene) == SceneTargetLoader::kMainScene);

void BootSceneLoader::Ctor()
{
    services = ScriptRuntime::New<System::Collections::Generic::List<Ostrevan::ExtendedBehaviour>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> BootSceneLoader::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> BootSceneLoader::Initialize()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    if (startup)
        co_yield Ref<System::Object>(WaitUntilTaskEnded(startup));
    // Services are awaited one by one in list order. Null entries are skipped, and a null list
    // means no wait.
    for (int32_t i = 0; services && i < services->Count(); ++i)
        if (Ref<Ostrevan::ExtendedBehaviour> service = (*services)[i])
            co_yield Ref<System::Object>(WaitUntilCompleted(Ref<Ostrevan::IAwaitable>(service.Get())));
    if (startDelay != 0.0f)
    {
        // Unscaled time keeps the delay running at a time scale of 0. A negative delay ends at
        // once.
        const float end = QuarnEngine::Time::get_unscaledTime() + startDelay;
        while (QuarnEngine::Time::get_unscaledTime() < end)
            co_yield nullptr;
    }
    QuarnEngine::Debug::Log(System::String::FromUtf8(std::string("Loading the main scene \"") + kMainScene + "\""));
    QuarnEngine::SceneManagement::SceneManager::LoadSceneAsync(System::String::FromUtf8(kMainScene));
}
} // namespace Brenvik
