/*
 * Builds a slot's caption in Format from a template, the shown number and, for a saved slot, the
 * save time. The text builder made in Ctor is reused for each saved slot's caption, so Ctor has to
 * run before Format.
 */
#include "Game/BuildButtons/SaveSlots/SaveSlotLabel.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Localization/LocalizationService.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
void SaveSlotLabel::Ctor()
{
    BoundLabel<BridgeSaveSlot>::Ctor();
    timeText = ScriptRuntime::New<TextBuilder>(kTimeTextCapacity);
}

Ref<System::Object> SaveSlotLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<BridgeSaveSlot>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> SaveSlotLabel::Format(Ref<BridgeSaveSlot> from)
{
    // Without a text table the key itself serves as the template; a null pattern becomes an empty
    // text.
    Ref<System::String> pattern = texts ? texts->Localize(templateKey) : templateKey;
    std::string text = pattern ? pattern->ToUtf8() : std::string();
    const std::string placeholder = kPlaceholder;
    // Replaces the first placeholder only: "Slot {0}" with slotIndex 2 becomes "Slot 3". A
    // template without one stays unchanged.
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), from->DisplayNumber()->ToUtf8());
    if (!from->HasSave())
        return System::String::FromUtf8(text);
    // Drops the previous caption, which the appends would otherwise extend.
    timeText->set_Length(0);
    timeText->Append(System::String::FromUtf8(text))
        ->Append(System::String::FromUtf8(CatalogTexts::kSlotTimeSeparator))
        ->Append(from->SaveTimeText());
    return timeText->ToString();
}
} // namespace Brenvik
