#pragma once
// TutorialContinueButton: fires the tutorial's Continue when clicked; a click nothing waits for changes
// nothing. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TutorialController;

class TutorialContinueButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TutorialContinueButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<TutorialController> tutorial;
};
} // namespace Brenvik
