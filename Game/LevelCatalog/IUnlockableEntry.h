#pragma once
// The view of a catalogue entry that the progress store and the catalogue ask: an entry with prerequisites that may
// be locked or open. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class CatalogEntry;

class IUnlockableEntry
{
    SCRIPT_INTERFACE(IUnlockableEntry)

public:
    // The entries that must be solved first (null or empty: none).
    virtual Ref<System::Collections::Generic::List<CatalogEntry>> get_Prerequisites() = 0;
    // Every prerequisite solved.
    virtual bool IsUnlocked() = 0;
    // Unlocked and unsolved.
    virtual bool IsOpen() = 0;
};
} // namespace Brenvik
