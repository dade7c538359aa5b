#pragma once
// TutorialHighlightOverlay: the level screen's highlight overlay, shown while the tutorial highlights; it
// follows the tutorial controller's change notifications. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TutorialController;

class TutorialHighlightOverlay final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialHighlightOverlay, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
};
} // namespace Brenvik
