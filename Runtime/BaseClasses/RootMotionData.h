#pragma once
// The animator's root motion for one frame, the argument of "OnAnimatorMoveBuiltin" (sent by pointer,
// parameter type "RootMotionData"): the move and turn the animation asks for, how much of gravity the
// body keeps, and whether a receiver has applied it already. Plain record, main thread.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight = 1.0f; // 1: the body falls as it would; 0: gravity is cancelled for the step
    bool didApply = false;
};
