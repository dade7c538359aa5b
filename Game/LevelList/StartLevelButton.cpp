/*
 * Answers a click on a list item by selecting it and asking for the level scene. OnInitialize
 * resolves the item source, which OnClick then reads without a null test, so the source must be in
 * place before the first click.
 */
#include "Game/LevelList/StartLevelButton.h"

#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelList/LevelItemQueries.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
Ref<System::Object> StartLevelButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<EntryView>(this, itemSource));
}

void StartLevelButton::OnClick()
{
    Ref<System::Object> item = itemSource->get_Model();
    if (Ref<LevelEntry> level = LevelItemQueries::AsLevel(item); !level.IsNull())
    {
        // The selection comes before both checks, so a click on a refused level still moves the
        // selection to it.
        LevelSelection::get_Instance()->Select(item, 0.0f);
        if (!LevelGroup::IsAvailable(LevelCatalog::get_Instance()->get_CurrentGroup()))
        {
            QuarnEngine::Debug::LogError(SCRIPT_STR(LevelStartTexts::kGroupUnavailable));
            return;
        }
        if (!level->IsUnlocked())
        {
            QuarnEngine::Debug::LogError(SCRIPT_STR(LevelStartTexts::kLevelNotPlayable));
            return;
        }
    }
    // An item that is not a level skips the branch above and passes here; a null item stops.
    if (item.IsNull())
        return;
    SceneLoader::get_Instance()->LoadScene(SCRIPT_STR(LevelStartTexts::kLevelScene));
}
} // namespace Brenvik
