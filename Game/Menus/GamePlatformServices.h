#pragma once
// The game's set-up of the game service. GamePlatformServices, in the first scene, chooses the back end
// on its own object before each connect: the simulation when forceSimulation is set or in the editor
// without useServiceInEditor, otherwise the platform's; without that component it logs kNoBackendText and
// the connect stops (1). AutoSignIn, on the menu, signs in when it initialises and on start applies the
// stored sign-in choice (kChoiceKey in the player preferences): undecided (0 or less) signs in once when
// signInOnFirstStart is set and stores that the first sign-in happened (2), 1 signs in on every start,
// any other choice does nothing. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/Tracking/GamersNetwork.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class GamePlatformServices final : public OstrevanTracking::GamersNetwork
{
    SCRIPT_CLASS(GamePlatformServices, OstrevanTracking::GamersNetwork)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoBackendText = "Game service: no back end component on the services' object";

protected:
    int32_t CreateBackend() override;
};

// The stored sign-in choices.
namespace SignInChoices
{
constexpr int32_t kUndecided = 0;
constexpr int32_t kEveryStart = 1;
constexpr int32_t kFirstSignInDone = 2;
} // namespace SignInChoices

class AutoSignIn final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AutoSignIn, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kChoiceKey = "GameServiceSignIn";
    SCRIPT_HIDDEN static constexpr const char* kChoiceLogPrefix = "Game service sign-in choice: ";

    // Signs in, then the base routine.
    Ref<System::Object> OnInitialize() override;
    void Start();

    bool signInOnFirstStart = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
