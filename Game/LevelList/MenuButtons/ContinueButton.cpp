/*
 * Carries the player on from the level menu. Both modes start from the catalogue's first open
 * entry; to have it presented they select it first, since the presenter reads the shared selection
 * and is not handed the entry. When nothing is presented, one mode can load the level scene and
 * the other runs the inherited UI state click.
 */
#include "Game/LevelList/MenuButtons/ContinueButton.h"

#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> ContinueButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiStateButton::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<EntryPresenter>(this, presenter)));
}

void ContinueButton::OnClick()
{
    // Set before the mode is tested, so the presenter gets it even for a mode that does nothing
    // else here.
    presenter->Mode = mode;
    Ref<LevelCatalog> catalogue = LevelCatalog::get_Instance();
    if (mode == kContinue)
    {
        Continue(catalogue);
        return;
    }
    if (mode != kPresentOrState)
        return;
    Ref<CatalogEntry> entry = catalogue->FirstOpenEntry(kContinueScope, Ref<System::Type>());
    if (EntryPresenter::IsUnseenPresented(entry))
    {
        LevelSelection::get_Instance()->Select(Ref<System::Object>(entry), 0.0f);
        if (presenter->TryPresent(true))
            return;
    }
    // The enabled test sits in the base click, so in this mode it guards only the state change.
    UiStateButton::OnClick();
}

void ContinueButton::Continue(const Ref<LevelCatalog>& catalogue)
{
    Ref<CatalogEntry> entry = catalogue->FirstOpenEntry(kContinueScope, Ref<System::Type>());
    if (ScriptRuntime::As<PresentedEntry>(entry.Get()) && entry->HasStatus(EntryPresenter::kSeen))
        entry = catalogue->FirstOpenEntry(kContinueScope, ScriptRuntime::TypeOf<LevelEntry>());
    LevelSelection::get_Instance()->Select(Ref<System::Object>(entry), 0.0f);
    if (presenter->TryPresent(true))
        return;
    // Only an entry that is not a presented one goes on to the scene; a null entry passes this
    // test too.
    if (ScriptRuntime::As<PresentedEntry>(entry.Get()))
        return;
    Ref<System::String> scene = System::String::IsNullOrEmpty(levelScene.Get()) ? SCRIPT_STR(LevelStartTexts::kLevelScene)
                                                                                  : levelScene;
    SceneLoader::get_Instance()->LoadScene(scene);
}
} // namespace Brenvik
