/*
 * Runs one presentation at a time, and a non-null presented means that one is running. TryPresent
 * sets it from the shared selection and EndPresentation clears it. Both notify after the change,
 * so listeners read the new state.
 */
#include "Game/LevelList/MenuButtons/EntryPresenter.h"

#include "Game/LevelCatalog/LevelSelection.h"

namespace Brenvik
{
bool EntryPresenter::IsUnseenPresented(const Ref<CatalogEntry>& entry)
{
    return ScriptRuntime::As<PresentedEntry>(entry.Get()) && !entry->HasStatus(kSeen);
}

bool EntryPresenter::TryPresent(bool)
{
    if (presented)
        return true;
    Ref<LevelSelection> selection = LevelSelection::get_Instance();
    Ref<CatalogEntry> selected = ScriptRuntime::As<CatalogEntry>(selection->get_Selected().Get());
    // Also false when nothing is selected or the selection is not a catalogue entry.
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
    presented->ReachStatus(kSeen);
    presented = nullptr;
    NotifyChanged();
}
} // namespace Brenvik
