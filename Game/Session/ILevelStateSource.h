#pragma once
// ILevelStateSource: the level's state as the session reads it; implemented by the level's state
// broadcaster, above the session. Main thread.
#include "Game/Session/LevelState.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ILevelStateSource
{
    SCRIPT_INTERFACE(ILevelStateSource)

public:
    virtual LevelState get_State() const = 0;
};
} // namespace Brenvik
