#pragma once
// QuarnEngine.ScriptableObject: the base of script classes whose instances live without a game object;
// the engine hosts each one in a native script-behaviour object that receives only Awake, OnEnable,
// OnDisable and OnDestroy. Main thread.
#include "ScriptAPI/Object.h"

namespace QuarnEngine
{
class ScriptableObject : public Object
{
    SCRIPT_CLASS(ScriptableObject, Object)
};
} // namespace QuarnEngine
