/*
 * Passes the engine's dirty notice on to the controller's script delegate; a null controller or
 * delegate is skipped.
 */
#include "ScriptAPI/Animation/AnimatorOverrideController.h"

namespace QuarnEngine
{
void AnimatorOverrideController::OnInvalidateOverrideController(ScriptRuntime::Ref<AnimatorOverrideController> controller)
{
    if (!controller.IsNull() && !controller->OnOverrideControllerDirty.IsNull())
        controller->OnOverrideControllerDirty->Invoke();
}
} // namespace QuarnEngine
