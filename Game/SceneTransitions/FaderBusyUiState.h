#pragma once
// FaderBusyUiState: mirrors whether the screen fader is busy into its UI state key ("ScreenFaderBusy"):
// the active value ("active") while ScreenFader.IsBusy holds, else the empty string. It acts in its
// refresh, when the fader changed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ScreenFader;
class UiStateModel;

class FaderBusyUiState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(FaderBusyUiState, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kKey = "ScreenFaderBusy";
    SCRIPT_HIDDEN static constexpr const char* kActiveValue = "active";

    // The library's readiness step, then the base routine with the fader's and the model's resolution.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ScreenFader> fader;
    Ref<UiStateModel> uiStates;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
