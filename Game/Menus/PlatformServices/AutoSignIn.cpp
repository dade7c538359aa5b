/*
 * Connects during initialisation whatever choice is stored, then lets Start read the stored choice
 * and perhaps connect again. Only the undecided case writes the preference.
 */
#include "Game/Menus/PlatformServices/AutoSignIn.h"

#include "Libraries/Tracking/GamersNetwork.h"
#include "Libraries/Tracking/GamersNetworkBackends.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <string>

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;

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
    // A missing key reads as 0, and negative values also count as undecided.
    if (choice <= SignInChoices::kUndecided)
    {
        if (!signInOnFirstStart)
            return;
        // Stored before connecting, whatever the outcome: the next Start reads 2, which matches
        // neither branch, so only the initialisation connects then.
        QuarnEngine::PlayerPrefs::SetInt(SCRIPT_STR(kChoiceKey), SignInChoices::kFirstSignInDone);
        GamersNetwork::Connect();
    }
    else if (choice == SignInChoices::kEveryStart)
        GamersNetwork::Connect();
}
} // namespace Brenvik
