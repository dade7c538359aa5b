#pragma once
// QuarnEngine.AnimatorOverrideController: a controller that plays another's graph with some clips
// replaced. Script code hears it become dirty (its clips changed) through OnOverrideControllerDirty,
// which the engine raises by name through OnInvalidateOverrideController. Main thread.
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"

namespace QuarnEngine
{
class AnimatorOverrideController : public RuntimeAnimatorController
{
    SCRIPT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)

public:
    // Invoked in the order its targets were added; null: nobody listens.
    ScriptRuntime::Ref<System::Action<>> OnOverrideControllerDirty;

    static void OnInvalidateOverrideController(ScriptRuntime::Ref<AnimatorOverrideController> controller);
};
} // namespace QuarnEngine
