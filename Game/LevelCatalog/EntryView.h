#pragma once
// The library's generic model view and model filter bound to playable catalogue entries: views of menu
// items that show one entry, and the filter that hands them only playable entries. An entry source gives
// a current entry; the named entry holder is one a scene sets, its entry named by the entry's id. Main
// thread.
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

class IEntrySource
{
    SCRIPT_INTERFACE(IEntrySource)

public:
    // Null while there is none.
    virtual Ref<PlayableEntry> get_CurrentEntry() = 0;
};

class NamedEntryHolder final : public Ostrevan::ExtendedBehaviour, public IEntrySource
{
    SCRIPT_CLASS(NamedEntryHolder, Ostrevan::ExtendedBehaviour)

public:
    Ref<PlayableEntry> get_CurrentEntry() override { return currentEntry; }
    // Stores the entry, then notifies.
    void set_CurrentEntry(Ref<PlayableEntry> value)
    {
        currentEntry = value;
        NotifyChanged();
    }

    Ref<PlayableEntry> currentEntry;
};
} // namespace Brenvik
