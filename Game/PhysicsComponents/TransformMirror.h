#pragma once
// TransformMirror: the mirror sign of a rotation or a transform: -1 when it turns +z into a vector with
// negative z (the object is turned over about x or y), else +1. The physics components read it for
// every body and joint; the game utility offers it to scripts (GameUtility::MirrorSign). Any thread for
// a rotation; the main thread for a transform.
#include "ScriptAPI/Core/Quaternion.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class Transform;
}

namespace Brenvik::TransformMirror
{
// The z of the rotated +z axis, as the quaternion-vector product computes it (the other terms are
// multiplied by 0). Every body needs it at every step.
inline float SignOf(QuarnEngine::Quaternion q)
{
    const float forwardZ = 1.0f - (q.x * (q.x * 2.0f) + q.y * (q.y * 2.0f));
    return forwardZ < 0.0f ? -1.0f : 1.0f;
}

// The sign of the transform's world rotation; a null transform raises NullReferenceException.
float SignOf(const ScriptRuntime::Ref<QuarnEngine::Transform>& transform);
} // namespace Brenvik::TransformMirror
