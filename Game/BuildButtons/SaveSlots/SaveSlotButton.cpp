/*
 * Resolves the bridge save slot at the start and hands it each click; what is stored, and who is
 * told, is decided in the slot.
 */
#include "Game/BuildButtons/SaveSlots/SaveSlotButton.h"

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
Ref<System::Object> SaveSlotButton::OnInitialize()
{
    // Called in its own statement, so the base call precedes the slot's lookup whatever order
    // arguments are evaluated in.
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<BridgeSaveSlot>(this, slot));
}

void SaveSlotButton::OnClick()
{
    // Save ignores its argument, so a null reference is enough.
    slot->Save(Ref<System::Object>());
}
} // namespace Brenvik
