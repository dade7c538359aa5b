/*
 * Polls the screen kit from a start-up coroutine and opens the configured screen when the kit
 * reports ready. A missing scene reference ends it with an error, a missing kit ends it quietly
 * and a timeout ends it with a warning. The skip flag is read only in OpenNow, so a skipped screen
 * still goes through the wait.
 */
#include "Game/LevelList/MenuComponents/OpenScreenAtStart.h"

#include "Game/Screens/ScreenKit/ScreenKit.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <string>

namespace Brenvik
{
namespace OpenScreenAtStartCpp
{
void LogText(const std::string& text, int32_t screen)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text + std::to_string(screen))));
}
} // namespace OpenScreenAtStartCpp

using OpenScreenAtStartCpp::LogText;

Ref<System::Object> OpenScreenAtStart::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> OpenScreenAtStart::Initialize()
{
    co_yield ExtendedBehaviour::OnInitialize();
    if (!sceneReference)
    {
        QuarnEngine::Debug::LogError(Ref<System::Object>(SCRIPT_STR("OpenScreenAtStart: no scene reference")));
        co_return;
    }
    if (!ScreenKit::DoesInstanceExist())
        co_return;
    // Tested once at first and after each of the first 100 waits; after the 101st it gives up untested.
    for (int32_t tests = 1; !ScreenKit::get_Instance()->IsReady(); ++tests)
    {
        co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kRetrySeconds));
        // The loop condition uses the instance again next, so its existence is checked after every
        // wait in case the kit went away meanwhile.
        if (!ScreenKit::DoesInstanceExist())
            co_return;
        // At 0.1 s each, the 101 waits come to about 10.1 s before the warning.
        if (tests > kMaxWaits)
        {
            QuarnEngine::Debug::LogWarning(
                Ref<System::Object>(System::String::FromUtf8(kGiveUpText + std::to_string(screen))));
            co_return;
        }
    }
    OpenNow();
}

void OpenScreenAtStart::OpenNow()
{
    if (skip)
        return;
    LogText(kOpenText, screen);
    if (alternate)
        ScreenKit::OpenAlternate(screen);
    else
        ScreenKit::Open(screen);
}
} // namespace Brenvik
