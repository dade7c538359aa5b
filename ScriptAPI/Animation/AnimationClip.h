#pragma once
// QuarnEngine.AnimationClip: the script face of an engine clip, which script code reaches through a
// controller's clips and knows by its name. Main thread.
#include "ScriptAPI/Animation/Motion.h"

namespace QuarnEngine
{
class AnimationClip : public Motion
{
    SCRIPT_CLASS(AnimationClip, Motion)
};
} // namespace QuarnEngine
