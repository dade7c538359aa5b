#pragma once
// ILevelObjectLoadListener: what a component of a level object learns from the level object loader:
// OnLevelObjectSpawned right after its object was placed, its saved state written and its nested
// objects requested; OnLevelObjectsLoaded once every object of that load has been handled. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ILevelObjectLoadListener
{
    SCRIPT_INTERFACE(ILevelObjectLoadListener)

public:
    virtual void OnLevelObjectsLoaded() = 0;
    virtual void OnLevelObjectSpawned() = 0;
};
} // namespace Brenvik
