#pragma once
// The library's generic model filter bound to playable catalogue entries: it hands the entry views only playable
// entries. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EntryFilter : public Ostrevan::ModelFilter<PlayableEntry>
{
    SCRIPT_CLASS(EntryFilter, Ostrevan::ModelFilter<PlayableEntry>)
};
} // namespace Brenvik
