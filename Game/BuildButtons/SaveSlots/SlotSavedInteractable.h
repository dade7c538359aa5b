#pragma once
// Makes its control interactable only while the slot holds a save.
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class Selectable;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class SlotSavedInteractable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotSavedInteractable, Ostrevan::ExtendedBehaviour)

public:
    // The base routine with the slot's resolution, then the object's own selectable.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeSaveSlot> slot;
    Ref<QuarnEngine::UI::Selectable> selectable;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> FindSelectable();
};
} // namespace Brenvik
