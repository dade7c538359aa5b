#pragma once
// TutorialReplayButton: restarts the current level's tutorial, interactable while the level has one that is not
// running. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class LevelSource;
class TutorialController;

class TutorialReplayButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(TutorialReplayButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<TutorialController> tutorial;
    Ref<LevelSource> levelSource;
};
} // namespace Brenvik
