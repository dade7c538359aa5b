#pragma once
// An entry view that also gives its entry's flags. Main thread.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelList/ConditionPanels/EntryFlags.h"

namespace Brenvik
{
// An entry view that also gives its entry's flags (null: none).
class EntryFlagView final : public EntryView
{
    SCRIPT_CLASS(EntryFlagView, EntryView)

public:
    Ref<EntryFlags> get_Flags() { return flags; }
    // Then notifies, as a new entry does.
    void SetFlags(Ref<EntryFlags> value);

    Ref<EntryFlags> flags;
};
} // namespace Brenvik
