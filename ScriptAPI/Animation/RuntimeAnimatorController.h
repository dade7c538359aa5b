#pragma once
// QuarnEngine.RuntimeAnimatorController: the script face of the controller an animator plays, and of
// its clips (each once, in the controller's order). A destroyed controller raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class RuntimeAnimatorController : public Object
{
    SCRIPT_CLASS(RuntimeAnimatorController, Object)

public:
    ScriptRuntime::Ref<System::Array<AnimationClip>> get_animationClips();
};
} // namespace QuarnEngine
