/*
 * Counts taps against the real-time clock and, when enough have come, notifies listeners and
 * changes scene. Update clears a stale count and OnTap adds to it; both only fetch the time for
 * UpdateAt and TapAt.
 */
#include "Libraries/Diagnostics/Components/TapSequenceSceneOpener.h"

#include "Libraries/Diagnostics/Services/PlatformServiceSettings.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::SceneManagement::SceneManager;

void TapSequenceSceneOpener::add_Opened(ScriptRuntime::Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(Opened, handler);
}

void TapSequenceSceneOpener::remove_Opened(ScriptRuntime::Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(Opened, handler);
}

void TapSequenceSceneOpener::Update()
{
    UpdateAt(QuarnEngine::Time::get_realtimeSinceStartup());
}

void TapSequenceSceneOpener::OnTap()
{
    TapAt(QuarnEngine::Time::get_realtimeSinceStartup());
}

void TapSequenceSceneOpener::UpdateAt(float now)
{
    // A gap of exactly resetSeconds still counts: with 5, taps at 10 and 15 belong together.
    if (now - lastTapTime > resetSeconds)
        tapCount = 0;
}

void TapSequenceSceneOpener::TapAt(float now)
{
    lastTapTime = now;
    ++tapCount;
    if (tapCount < requiredTaps)
        return;
    tapCount = 0;
    // The local reference keeps the handlers alive if another thread unsubscribes between the test
    // and the call.
    if (const ScriptRuntime::Ref<System::Action<>> handlers = Opened)
        handlers->Invoke();
    PlatformServiceSettings::ReturnSceneName = SceneManager::GetActiveScene().get_name();
    SceneManager::LoadScene(sceneToOpen);
}
} // namespace OstrevanDiagnostics
