#pragma once
// The named entry holder: an entry source a scene sets, its entry named by the entry's id. Main thread.
#include "Game/LevelCatalog/EntryViews/IEntrySource.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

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
