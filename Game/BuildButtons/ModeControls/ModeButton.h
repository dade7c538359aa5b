#pragma once
// A building mode control that sets its mode on the joint mover on click. References not found are logged by the
// resolution and then fail with a null reference. Main thread.
#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/UI/Toggle.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class JointMover;

class ModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ModeButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<ModeValue> modeSource;
    Ref<JointMover> jointMover;
};
} // namespace Brenvik
