#pragma once
// ISceneLoadPermit: a gate process whose end decides whether the load that waited for it may go on.
// SceneTargetLoader asks it only when the menu state asks for the gate's permission; a gate that does not
// implement it then lets nothing load. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class ISceneLoadPermit
{
    SCRIPT_INTERFACE(ISceneLoadPermit)

public:
    virtual bool get_AllowsLoad() = 0;
};
} // namespace Brenvik
