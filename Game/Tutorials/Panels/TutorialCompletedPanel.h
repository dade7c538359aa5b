#pragma once
// TutorialCompletedPanel: shown while the current level has a tutorial that is marked completed; it follows the
// tutorial controller's change notifications. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class LevelSource;
class NamedFlagStore;
class TutorialController;

class TutorialCompletedPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialCompletedPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
    Ref<NamedFlagStore> completionStore;
    Ref<LevelSource> levelSource;
};
} // namespace Brenvik
