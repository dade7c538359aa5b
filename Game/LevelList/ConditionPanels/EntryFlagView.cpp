/*
 * Stores the flags before notifying, so listeners read the new value.
 */
#include "Game/LevelList/ConditionPanels/EntryFlagView.h"

namespace Brenvik
{
void EntryFlagView::SetFlags(Ref<EntryFlags> value)
{
    flags = value;
    NotifyChanged();
}
} // namespace Brenvik
