#pragma once
// QuarnEngine.AnimationClip: the script face of an engine clip, which script code reaches through a
// controller's clips or makes with its constructor (an empty clip of its own): its length, frame rate
// and legacy flag, and whether it is empty or carries root-motion curves. A destroyed clip raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Animation/Motion.h"

namespace QuarnEngine
{
class AnimationClip : public Motion
{
    SCRIPT_CLASS(AnimationClip, Motion)

public:
    void Ctor();
    float get_length();
    float get_frameRate();
    // A rate of 0 or less is refused with a log entry; the clip keeps its rate.
    void set_frameRate(float value);
    bool get_legacy();
    void set_legacy(bool value);
    bool get_empty();
    bool get_hasGenericRootTransform();
    bool get_hasMotionCurves();
    bool get_hasRootCurves();
    // Motion curves or root curves.
    bool get_hasRootMotion();
};
} // namespace QuarnEngine
