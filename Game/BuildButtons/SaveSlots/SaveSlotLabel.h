#pragma once
// The slot's caption: its template from the text table with the slot's number for "{0}", and for a saved
// slot a separator and the save time in the invariant culture's general form, "MM/dd/yyyy HH:mm:ss"; a save
// without a time warns and shows a fallback.
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LocalizationService;

class SaveSlotLabel final : public BoundLabel<BridgeSaveSlot>
{
    SCRIPT_CLASS(SaveSlotLabel, BoundLabel<BridgeSaveSlot>)

public:
    SCRIPT_HIDDEN static constexpr int32_t kTimeTextCapacity = 64;
    // Where the slot's number goes in the template.
    SCRIPT_HIDDEN static constexpr const char* kPlaceholder = "{0}";

    void Ctor();
    // The label's routine (its text and slot) with the text table's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<BridgeSaveSlot> from) override;

    // Scene data: the template's key in the text table (without a table the key is the template).
    Ref<System::String> templateKey;
    Ref<LocalizationService> texts;
    Ref<TextBuilder> timeText;
};
} // namespace Brenvik
