#pragma once
// TutorialHighlightPanel: a highlighted element's panel, shown while its HighlightId's id is one of the
// tutorial's highlighted ids; it follows the tutorial controller's change notifications. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Tutorials/Panels/HighlightId.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TutorialController;

class TutorialHighlightPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialHighlightPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
    Ref<HighlightId> highlightId;
};
} // namespace Brenvik
