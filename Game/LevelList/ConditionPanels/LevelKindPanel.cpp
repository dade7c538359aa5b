/*
 * Compares the kind of the view's entry with the panel's own, treating a missing view like a
 * missing entry.
 */
#include "Game/LevelList/ConditionPanels/LevelKindPanel.h"

namespace Brenvik
{
void LevelKindPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void LevelKindPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> entry = target ? target->get_Model() : Ref<PlayableEntry>();
    if (!entry)
    {
        SetVisible(invert); // shown XOR invert: hidden either way
        return;
    }
    // Here invert applies normally, so an inverted panel shows for the other kinds.
    SetVisible(entry->get_Kind() == kind);
}
} // namespace Brenvik
