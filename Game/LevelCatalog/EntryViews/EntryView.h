#pragma once
// The library's generic model view bound to playable catalogue entries: a view of menu items that show one entry.
// Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class EntryView : public Ostrevan::ModelView<PlayableEntry>
{
    SCRIPT_CLASS(EntryView, Ostrevan::ModelView<PlayableEntry>)
};
} // namespace Brenvik
