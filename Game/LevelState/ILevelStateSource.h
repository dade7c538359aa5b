#pragma once
// ILevelStateSource: the level's state as the selection reads it; implemented by the level's state
// broadcaster. Main thread.
#include "Game/LevelState/LevelState.h"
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
