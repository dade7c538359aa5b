/*
 * Handles clicks in the level menus. ContinueButton asks the catalogue for an open entry, stores
 * it in the shared LevelSelection and then calls the presenter, which reads it back from there; so
 * Select has to come before TryPresent. If no presentation starts, it loads a scene or falls back
 * on the inherited UiStateButton click. Clicks rely on the references that OnInitialize resolves.
 */
#include "Game/LevelList/MenuButtons.h"

#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> UiStateButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<UiStateModel>(this, uiStates)));
}

void UiStateButton::OnClick()
{
    if (!get_enabled())
        return;
    uiStates->SetValue(stateKey, clearState ? System::String::Empty() : stateValue, true);
}

bool EntryPresenter::IsUnseenPresented(const Ref<CatalogEntry>& entry)
{
    // The cast yields null for a null entry as well, so HasStatus is never called on null.
    return ScriptRuntime::As<PresentedEntry>(entry.Get()) && !entry->HasStatus(kSeen);
}

bool EntryPresenter::TryPresent(bool)
{
    // A running presentation answers true whatever is selected now, so a second click on continue
    // neither replaces it nor loads a scene.
    if (presented)
        return true;
    Ref<LevelSelection> selection = LevelSelection::get_Instance();
    Ref<CatalogEntry> selected = ScriptRuntime::As<CatalogEntry>(selection->get_Selected().Get());
    if (!IsUnseenPresented(selected))
        return false;
    presented = ScriptRuntime::As<PresentedEntry>(selected.Get());
    NotifyChanged();
    return true;
}

void EntryPresenter::EndPresentation()
{
    if (!presented)
        return;
    // The status is set through presented, so this comes before the reference is dropped; the
    // notification comes last so that listeners find get_IsPresenting false.
    presented->ReachStatus(kSeen);
    presented = nullptr;
    NotifyChanged();
}

void LevelGroupButton::OnClick()
{
    Ref<LevelGroup> current = target->get_CurrentGroup();
    if (current && current->number == groupId)
        return;
    Ref<System::Collections::Generic::List<LevelGroup>> groups = target->get_Groups();
    // With groups numbered 1, 2, 2 and groupId 2, index 1 is selected and the loop ends.
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->number == groupId)
        {
            target->SelectGroup((*groups)[i]);
            return;
        }
}

Ref<System::Object> ContinueButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiStateButton::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<EntryPresenter>(this, presenter)));
}

void ContinueButton::OnClick()
{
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
    // An entry that is null, already seen or not a presented one comes here with the selection
    // unchanged.
    UiStateButton::OnClick();
}

void ContinueButton::Continue(const Ref<LevelCatalog>& catalogue)
{
    Ref<CatalogEntry> entry = catalogue->FirstOpenEntry(kContinueScope, Ref<System::Type>());
    // A presented entry already seen leaves nothing to show or load, so the query is repeated with
    // the LevelEntry type.
    if (ScriptRuntime::As<PresentedEntry>(entry.Get()) && entry->HasStatus(EntryPresenter::kSeen))
        entry = catalogue->FirstOpenEntry(kContinueScope, ScriptRuntime::TypeOf<LevelEntry>());
    LevelSelection::get_Instance()->Select(Ref<System::Object>(entry), 0.0f);
    if (presenter->TryPresent(true))
        return;
    if (ScriptRuntime::As<PresentedEntry>(entry.Get()))
        return;
    Ref<System::String> scene = System::String::IsNullOrEmpty(levelScene.Get()) ? SCRIPT_STR(LevelStartTexts::kLevelScene)
                                                                                  : levelScene;
    SceneLoader::get_Instance()->LoadScene(scene);
}
} // namespace Brenvik
