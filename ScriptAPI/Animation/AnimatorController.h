#pragma once
// QuarnEngine.AnimatorController: the script face of a controller with its own state machine (built
// by engine code). Main thread.
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"

namespace QuarnEngine
{
class AnimatorController : public RuntimeAnimatorController
{
    SCRIPT_CLASS(AnimatorController, RuntimeAnimatorController)
};
} // namespace QuarnEngine
