#pragma once
// QuarnEngine.ScriptableObject: the base of script classes whose instances live without a game object;
// the engine hosts each one in a native script-behaviour object that receives only Awake, OnEnable,
// OnDisable and OnDestroy. Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class ScriptableObject : public Object
{
    SCRIPT_CLASS(ScriptableObject, Object)

public:
    // A new instance of the class, hosted, reset and awoken; null for a null type or a class that
    // cannot be made.
    static ScriptRuntime::Ref<ScriptableObject> CreateInstance(ScriptRuntime::Ref<System::Type> type);
};
} // namespace QuarnEngine
