/*
 * Runs start-up as a coroutine: base initialisation, an optional wait that yields between checks,
 * then the scene request, whose operation is kept in loading.
 */
#include "Game/Session/BootSceneLoader.h"

#include "ScriptAPI/Debug.h"
#include "ScriptAPI/SceneManager.h"
#include "ScriptAPI/Time.h"

#include <string>

namespace Brenvik
{
Ref<System::Object> BootSceneLoader::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> BootSceneLoader::Initialize()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    if (startDelay != 0.0f)
    {
        // A delay of 2 begun at 10.5 ends at 12.5; a negative one is already over.
        const float end = QuarnEngine::Time::get_realtimeSinceStartup() + startDelay;
        while (QuarnEngine::Time::get_realtimeSinceStartup() < end)
            co_yield Ref<System::Object>();
    }
    QuarnEngine::Debug::Log(System::String::FromUtf8(std::string("Boot: loading the main scene \"") + kMainScene + "\""));
    loading = QuarnEngine::SceneManagement::SceneManager::LoadSceneAsync(System::String::FromUtf8(kMainScene));
}
} // namespace Brenvik
