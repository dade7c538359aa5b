#pragma once
// ISwitchLinkSource: what the validator asks of a switch-driven object: the channel it listens to as
// on-listener, -1 when no switch is assigned. It lives with the switch-driven objects, below the editor.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class ISwitchLinkSource
{
    SCRIPT_INTERFACE(ISwitchLinkSource)

public:
    virtual int32_t get_OnChannel() = 0;
};
} // namespace Brenvik
