#pragma once
// The two small views of catalogue entries that the progress store and the catalogue ask: an entry with
// prerequisites that may be locked or open, and anything with a progress status. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class CatalogEntry;

class IStatusHolder
{
    SCRIPT_INTERFACE(IStatusHolder)

public:
    // Whether the status is at least value.
    virtual bool HasStatus(int32_t value) = 0;
};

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
