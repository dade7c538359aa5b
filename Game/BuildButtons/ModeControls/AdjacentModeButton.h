#pragma once
// A button that clicks the button of the next (or, backwards, the previous) mode item after the current mode's,
// cyclically, skipping hidden items and buttons that are not interactable; a null item fails with a null reference.
// Main thread.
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

class AdjacentModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(AdjacentModeButton, ButtonClickHandler)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::Collections::Generic::List<ModeValue>> items;
    bool backwards = false;
    Ref<JointMover> jointMover;
};
} // namespace Brenvik
