#pragma once
// TutorialAvailablePanel: the tutorial panel, shown while the current level has a tutorial. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class LevelSource;
class TutorialController;

class TutorialAvailablePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(TutorialAvailablePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<TutorialController> tutorial;
    Ref<LevelSource> levelSource;
};
} // namespace Brenvik
