#pragma once
// A panel visible in the game pad mode, and only while the flag of a flag source above it is on while it
// follows one.
// It computes its condition in OnRefresh and passes it to the visibility base, which shows or hides its
// children; its resolved components make it refresh at every change. Input modes are
// InputModeController's: 0 touch, 1 mouse and keyboard, 2 game pad. Main thread.
#include "Game/Input/InputModeController.h"
#include "Game/LevelList/InputPanels/PanelFlagSource.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
// Visible in the game pad mode and, while it follows a flag source above it, only while that flag is
// on; without a source above it stops following for good.
class ControllerPromptPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(ControllerPromptPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // Refreshes when the followed flag changed while in the game pad mode.
    void Update();

    bool followParentFlag = true;
    Ref<InputModeController> inputMode;
    Ref<PanelFlagSource> parentFlagSource;
    bool lastParentFlag = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
