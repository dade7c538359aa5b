#pragma once
// ISwitchLinkSource: what the validator asks of a switch-driven object: the channel it listens to as
// on-listener, -1 when no switch is assigned. The switch-driven objects live above the validator.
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
