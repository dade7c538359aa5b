/*
 * Selects the back end component for the game service and starts sign-ins. CreateBackend leaves
 * its choice in the inherited backend field and tells the outcome by its result code. AutoSignIn
 * connects once from its initialisation, and Start may connect again depending on the stored
 * choice.
 */
#include "Game/Menus/GamePlatformServices.h"

#include "Libraries/Tracking/GamersNetworkBackends.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <string>

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;
namespace GamersNetworkResult = OstrevanTracking::GamersNetworkResult;

int32_t GamePlatformServices::CreateBackend()
{
    // forceSimulation wins over useServiceInEditor; with both off, the editor simulates and a
    // built game uses the platform's service.
    const bool simulate = forceSimulation || (QuarnEngine::Application::get_isEditor() && !useServiceInEditor);
    Ref<OstrevanTracking::GamersNetworkImplementation> chosen;
    if (simulate)
        chosen = GetComponent<OstrevanTracking::GamersNetworkSimulation>();
    else
        chosen = GetComponent<OstrevanTracking::GameCenterImplementation>();
    if (!chosen)
    {
        QuarnEngine::Debug::LogError(SCRIPT_STR(kNoBackendText));
        return GamersNetworkResult::kFailed;
    }
    backend = chosen;
    return GamersNetworkResult::kSuccess;
}

Ref<System::Object> AutoSignIn::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AutoSignIn::InitializeSteps()
{
    GamersNetwork::Connect();
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
}

void AutoSignIn::Start()
{
    const int32_t choice = QuarnEngine::PlayerPrefs::GetInt(SCRIPT_STR(kChoiceKey), SignInChoices::kUndecided);
    QuarnEngine::Debug::Log(
        Ref<System::Object>(System::String::FromUtf8(std::string(kChoiceLogPrefix) + std::to_string(choice))));
    if (choice <= SignInChoices::kUndecided)
    {
        // Nothing is stored on this way out, so the choice stays undecided at the next start.
        if (!signInOnFirstStart)
            return;
        // The 2 is stored before connecting, so later starts match neither branch, however this
        // connection ends.
        QuarnEngine::PlayerPrefs::SetInt(SCRIPT_STR(kChoiceKey), SignInChoices::kFirstSignInDone);
        GamersNetwork::Connect();
    }
    else if (choice == SignInChoices::kEveryStart)
        GamersNetwork::Connect();
}
} // namespace Brenvik
