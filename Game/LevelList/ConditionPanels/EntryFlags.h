#pragma once
// The flags an entry view shows of its entry, for the flag panel. Main thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

namespace Brenvik
{
// The two flags an entry view shows of its entry: unavailable (the entry cannot be shown, an error) and
// marked (the entry is marked for this view: what the flag panel follows).
class SCRIPT_ATTR(Serializable) EntryFlags final : public System::Object
{
    SCRIPT_CLASS(EntryFlags, System::Object)

public:
    bool unavailable = false;
    bool marked = false;
};
} // namespace Brenvik
