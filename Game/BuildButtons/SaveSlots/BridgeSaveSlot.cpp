/*
 * Saves and loads one slot's bridge and placed objects for the current level, through the level
 * progress store. The slot's key and the level's id together select the stored design, and both
 * are read afresh in each operation, so a change of level takes effect at the next call. Save and
 * Load need the references that the start routine resolves. Both notify the change listeners when
 * done, which lets captions reread HasSave and SaveTimeText.
 */
#include "Game/BuildButtons/SaveSlots/BridgeSaveSlot.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectLoader.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectSet.h"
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
namespace BridgeSaveSlotCpp
{
Ref<LevelProgressStore> SlotStore()
{
    return LevelProgressStore::get_Instance();
}

// The format must take exactly one string. A result beyond 255 bytes is cut off.
Ref<System::String> SlotText(const char* format, const std::string& argument)
{
    char text[256];
    std::snprintf(text, sizeof text, format, argument.c_str());
    return System::String::FromUtf8(text);
}

// The invariant culture's general date and time form.
Ref<System::String> InvariantDateText(System::DateTime time)
{
    // Month comes before day; with a four-digit year the text has 19 characters, which fit with
    // the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(time.get_Month()),
                  static_cast<int>(time.get_Day()), static_cast<int>(time.get_Year()),
                  static_cast<int>(time.get_Hour()), static_cast<int>(time.get_Minute()),
                  static_cast<int>(time.get_Second()));
    return System::String::FromUtf8(text);
}
} // namespace BridgeSaveSlotCpp
using namespace BridgeSaveSlotCpp;

Ref<System::Object> BridgeSaveSlot::OnInitialize()
{
    // A statement of its own makes the base call come before the four lookups, as C++ leaves the
    // order of argument evaluation open.
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    return Ostrevan::RoutineSet::Of(
        base, Ostrevan::RoutineSet::Of4(ResolveComponent<LevelSource>(this, levelSource),
                                        ResolveComponent<BridgeController>(this, construction),
                                        ResolveComponent<IPlacedObjectLoader>(this, placedObjectLoader),
                                        ResolveComponent<IPlacedObjectSet>(this, placedObjects)));
}

void BridgeSaveSlot::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    NotifyChanged();
}

Ref<System::String> BridgeSaveSlot::DisplayNumber()
{
    return System::String::FromUtf8(std::to_string(slotIndex + 1));
}

// Uses the raw index, unlike the shown number: slotIndex 2 is shown as 3 but stored under slot-2.
// Changing this key would leave existing saves unfound.
Ref<System::String> BridgeSaveSlot::SlotName()
{
    char name[32];
    std::snprintf(name, sizeof name, CatalogTexts::kSlotKeyFormat, static_cast<int>(slotIndex));
    return System::String::FromUtf8(name);
}

// Needs a resolved level source with a current level, as the level's id is part of the lookup.
bool BridgeSaveSlot::HasSave()
{
    return SlotStore()->HasDesign(SlotName(), levelSource->get_CurrentLevel()->get_Id());
}

// Yields one of three texts: empty without a save, the stored time, or the fallback after a logged
// warning.
Ref<System::String> BridgeSaveSlot::SaveTimeText()
{
    if (!HasSave())
        return System::String::Empty();
    System::DateTime time{};
    // A save is stamped when it is stored; a stamp of 0 ticks is a save that never was.
    if (SlotStore()->TryGetDesignTime(SlotName(), levelSource->get_CurrentLevel()->get_Id(),
                                      ScriptRuntime::Out(time)) &&
        time.get_Ticks() != 0)
        return InvariantDateText(time);
    QuarnEngine::Debug::LogWarning(System::String::FromUtf8(std::string(CatalogTexts::kSlotTimeMissing) +
                                                            SlotName()->ToUtf8() + CatalogTexts::kSlotTimeMissingEnd),
                                   Ref<QuarnEngine::Object>(this));
    return System::String::FromUtf8(CatalogTexts::kSlotTimeFallback);
}

void BridgeSaveSlot::Save(Ref<System::Object>)
{
    Ref<PlayableEntry> level = levelSource->get_CurrentLevel();
    Ref<LevelProgressStore> store = SlotStore();
    Ref<System::String> name = SlotName();
    // Has to come before the file write below, which would otherwise put the previous design on
    // disk.
    store->SaveDesign(name, level->get_Id(), construction->GetBridgeModel(), placedObjects->ExportPlaced());
    // The key is compared, not the index, so the constant and the key format must agree on which
    // slot is exempt.
    if (name->ToUtf8() != CatalogTexts::kUnsavedSlotKey)
        store->get_SaveData()->Save();
    // Sent even if the store kept the older save.
    NotifyChanged();
}

void BridgeSaveSlot::Load()
{
    Ref<System::String> name = SlotName();
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> save =
        SlotStore()->GetDesign(name, levelSource->get_CurrentLevel()->get_Id());
    if (!save)
    {
        QuarnEngine::Debug::LogError(SlotText(CatalogTexts::kSlotEmpty, name->ToUtf8()),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    // Both parts are checked before anything is replaced, so a save without a usable bridge cannot
    // bring in its objects alone.
    if (!save->Bridge || !save->Bridge->Segments)
    {
        QuarnEngine::Debug::LogError(SlotText(CatalogTexts::kSlotUnreadable, name->ToUtf8()),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    construction->LoadBridge(save->Bridge);
    placedObjectLoader->ImportPlaced(save->ObjectStates);
    // Reached only after both imports; the two error paths return without notifying.
    NotifyChanged();
}
} // namespace Brenvik
