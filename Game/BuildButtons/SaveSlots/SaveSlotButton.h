#pragma once
// The button that saves the bridge and the placed objects into its bridge save slot. Main thread.
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveSlotButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SaveSlotButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeSaveSlot> slot;
};
} // namespace Brenvik
