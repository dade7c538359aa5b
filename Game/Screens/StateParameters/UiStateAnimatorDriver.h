#pragma once
// A driver that sets animator parameters from the UI state model's rules. Main thread.
#include "Game/Screens/StateParameters/AnimatorUiStateBinding.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Sets its animators' parameters from the UI state model at every change of it, rule by rule in order
// (the last matching rule for a parameter wins; no match changes nothing).
class UiStateAnimatorDriver final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiStateAnimatorDriver, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<AnimatorUiStateBinding>> bindings;
    Ref<UiStateModel> uiStates;
};
} // namespace Brenvik
