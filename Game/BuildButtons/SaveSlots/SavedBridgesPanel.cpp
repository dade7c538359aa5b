/*
 * Shows the panel while the current level has any stored design. Follow makes that decision and
 * runs both on a refresh and on the store's change event, to which the panel is subscribed from
 * activation until deactivation.
 */
#include "Game/BuildButtons/SaveSlots/SavedBridgesPanel.h"

#include "Game/Bridge/BridgeController.h"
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
Ref<System::Object> SavedBridgesPanel::OnInitialize()
{
    Ref<System::Object> base = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LevelSource>(this, levelSource));
}

void SavedBridgesPanel::OnActivate()
{
    UiVisibilityController::OnActivate();
    followedStore = LevelProgressStore::get_Instance();
    if (!followedStore)
        return;
    // Bound once and kept, so that adding and removing are given the same action.
    if (!m_Follow)
        m_Follow = System::Action<>::Bind<&SavedBridgesPanel::Follow>(this);
    followedStore->add_Changed(m_Follow);
}

void SavedBridgesPanel::OnDeactivate()
{
    // Uses the remembered store rather than asking for the instance again, so the handler is
    // removed from the very store it was added to.
    if (followedStore)
        followedStore->remove_Changed(m_Follow);
    followedStore = nullptr;
    UiVisibilityController::OnDeactivate();
}

void SavedBridgesPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Follow();
}

void SavedBridgesPanel::Follow()
{
    // Without a resolved level source or a current level the panel is hidden.
    Ref<PlayableEntry> level = levelSource ? levelSource->get_CurrentLevel() : Ref<PlayableEntry>();
    SetVisible(level && level->HasAnyDesign());
}
} // namespace Brenvik
