#pragma once
// BridgeModelView: the view prefab's model view of a goal bridge, under the name of the bridge it shows. Main
// thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;

class BridgeModelView final : public Ostrevan::ModelView<BridgeModelMessage>
{
    SCRIPT_CLASS(BridgeModelView, Ostrevan::ModelView<BridgeModelMessage>)

public:
    Ref<System::String> get_bridgeName() { return bridgeName; }
    void set_bridgeName(Ref<System::String> value) { bridgeName = value; }

    Ref<System::String> bridgeName;
};
} // namespace Brenvik
