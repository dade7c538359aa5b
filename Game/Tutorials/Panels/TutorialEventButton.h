#pragma once
// TutorialEventButton: fires its own tutorial event when clicked; a click nothing waits for changes nothing.
// Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TutorialController;

class TutorialEventButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TutorialEventButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::String> eventName;
    Ref<TutorialController> tutorial;
};
} // namespace Brenvik
