#pragma once
// A visibility of the level editor's panel that follows a switch's on/off state. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class BoolState;

class BoolStateVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(BoolStateVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    // Shown while the state is on.
    void OnRefresh() override;

    Ref<BoolState> stateSource;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnStateChanged(bool state) { SetVisible(state); }

    Ref<System::Action<bool>> m_OnState;
};
} // namespace Brenvik
