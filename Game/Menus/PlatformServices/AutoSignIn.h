#pragma once
// AutoSignIn, on the menu, signs in when it initialises and on start applies the stored sign-in choice (kChoiceKey in
// the player preferences). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
