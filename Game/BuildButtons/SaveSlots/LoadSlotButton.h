#pragma once
// The button that loads the bridge and the placed objects of its bridge save slot. Main thread.
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LoadSlotButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(LoadSlotButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeSaveSlot> slot;
};
} // namespace Brenvik
