#pragma once
// A source of a current playable catalogue entry. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class IEntrySource
{
    SCRIPT_INTERFACE(IEntrySource)

public:
    // Null while there is none.
    virtual Ref<PlayableEntry> get_CurrentEntry() = 0;
};
} // namespace Brenvik
