#pragma once
// ILevelStateSource: the level's state (an int) as the session reads it; implemented by the level's state
// broadcaster, above the session. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class ILevelStateSource
{
    SCRIPT_INTERFACE(ILevelStateSource)

public:
    virtual int32_t get_State() const = 0;
};
} // namespace Brenvik
