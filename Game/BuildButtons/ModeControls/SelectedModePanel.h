#pragma once
// A building mode control that shows its children while its mode is the joint mover's, re-evaluated only when the
// mover or the mode value changed. References not found are logged by the resolution and then fail with a null
// reference. Main thread.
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

class SelectedModePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedModePanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<ModeValue> modeSource;
    Ref<JointMover> jointMover;
};
} // namespace Brenvik
