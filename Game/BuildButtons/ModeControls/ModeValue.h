#pragma once
// A building mode control's mode: the number of one mode of the joint mover as an integer value node. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ModeValue final : public Ostrevan::ValueNode<int32_t>
{
    SCRIPT_CLASS(ModeValue, Ostrevan::ValueNode<int32_t>)

public:
    // The value is modeNumber from the initialisation on, also while the node is inactive (a hidden item
    // keeps its mode).
    Ref<System::Object> OnInitialize() override;
    void OnDeactivate() override;
    int32_t Compute() override { return modeNumber; }

    int32_t modeNumber = 0;
};
} // namespace Brenvik
