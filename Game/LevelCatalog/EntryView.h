#pragma once
// The library's generic model view and model filter bound to playable catalogue entries: views of menu
// items that show one entry, and the filter that hands them only playable entries. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class EntryView : public Ostrevan::ModelView<PlayableEntry>
{
    SCRIPT_CLASS(EntryView, Ostrevan::ModelView<PlayableEntry>)
};

class EntryFilter : public Ostrevan::ModelFilter<PlayableEntry>
{
    SCRIPT_CLASS(EntryFilter, Ostrevan::ModelFilter<PlayableEntry>)
};
} // namespace Brenvik
