/*
 * Mirrors the slot's save state onto the control's interactable flag. Initialisation is a routine
 * that fetches the selectable last; every refresh after that asks the slot again, so no state is
 * cached here.
 */
#include "Game/BuildButtons/SaveSlots/SlotSavedInteractable.h"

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
Ref<System::Object> SlotSavedInteractable::OnInitialize()
{
    return Ref<System::Object>(FindSelectable());
}

Ref<System::Collections::IEnumerator> SlotSavedInteractable::FindSelectable()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // The base routine and the slot lookup form one set, and the selectable is fetched only after
    // this yield.
    co_yield Ostrevan::RoutineSet::Of(base, ResolveComponent<BridgeSaveSlot>(this, slot));
    selectable = GetComponent<QuarnEngine::UI::Selectable>();
}

void SlotSavedInteractable::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A refresh while the selectable is still null leaves the control as it is.
    if (selectable)
        selectable->set_interactable(slot->HasSave());
}
} // namespace Brenvik
