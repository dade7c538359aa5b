#pragma once
// TutorialBridgeGoal: one goal of TutorialBridgeGoals, a stored bridge named for a level and the tutorial event
// fired when the player's bridge contains it. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;

class SCRIPT_ATTR(Serializable) TutorialBridgeGoal final : public System::Object
{
    SCRIPT_CLASS(TutorialBridgeGoal, System::Object)

public:
    Ref<System::String> levelId;
    Ref<System::String> eventName;
    Ref<System::String> bridgeName;
    Ref<BridgeModelMessage> bridge;
};
} // namespace Brenvik
