/*
 * Joins the store lookup to the base initialisation and guards every use of level and store, so a
 * click before either is there does nothing. Load and save share one constant as key, which is why
 * a save is what the load button finds.
 */
#include "Game/BuildButtons/StoredBridgeButtons.h"

#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
Ref<System::Object> StoredBridgeButton::OnInitialize()
{
    Ref<System::Object> base = TargetedButton<LevelSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<NamedBridgeStore>(this, store));
}

void StoredBridgeLoadButton::OnRefresh()
{
    StoredBridgeButton::OnRefresh();
    if (button)
        button->set_interactable(get_HasLevel() && store &&
                                 store->FindEntry(System::String::FromUtf8(kStoredBridgeSlotName)));
}

void StoredBridgeLoadButton::OnClick()
{
    if (get_HasLevel() && store)
        store->RestoreEntry(System::String::FromUtf8(kStoredBridgeSlotName));
}

void StoredBridgeSaveButton::OnClick()
{
    if (get_HasLevel() && store)
        store->StoreBridge(System::String::FromUtf8(kStoredBridgeSlotName));
}
} // namespace Brenvik
