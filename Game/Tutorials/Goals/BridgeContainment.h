#pragma once
// BridgeContainment: whether every segment of a goal bridge is in the player's bridge, the same kind between
// the same two points, either way; the tutorial's bridge goals fire on it. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;

// Whether every segment of part is in bridge: the same kind between the same two points, either way.
class BridgeContainment final : public System::Object
{
    SCRIPT_CLASS(BridgeContainment, System::Object)

public:
    static bool Contains(Ref<BridgeModelMessage> bridge, Ref<BridgeModelMessage> part);
};
} // namespace Brenvik
