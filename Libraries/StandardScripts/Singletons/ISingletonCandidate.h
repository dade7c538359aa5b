#pragma once
// An object the singleton registry's scene search may take as the one instance of its type: only objects
// implementing this and answering true are considered. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class ISingletonCandidate
{
    SCRIPT_INTERFACE(ISingletonCandidate)

public:
    virtual bool get_SingletonQuery() = 0;
};
} // namespace Ostrevan
