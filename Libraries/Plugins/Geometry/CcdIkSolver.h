#pragma once
// CcdIkSolver: bends a chain of bones so that its last bone, the end effector, reaches toward a target,
// by cyclic coordinate descent: bone by bone from the end backwards (wrapping round to the end effector),
// each bone turns so that its direction to the end effector swings onto its direction to the target,
// then its joint's limits clamp the bone's local Euler angles. Solve runs on demand, at most 21 steps;
// an empty chain, a joint without bone or limits, or no target logs one error naming the object and
// turns nothing. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

// Per-axis limits of a bone's local Euler angles, in degrees. The z minimum defaults to 180 (not -180),
// so a z limit switched on as it comes holds the angle at 180.
class SCRIPT_ATTR(Serializable) IkLimits final : public System::Object
{
    SCRIPT_CLASS(IkLimits, System::Object)

public:
    bool limitX = false;
    float minX = -180.0f;
    float maxX = 180.0f;
    bool limitY = false;
    float minY = -180.0f;
    float maxY = 180.0f;
    bool limitZ = false;
    float minZ = 180.0f;
    float maxZ = 180.0f;
};

class SCRIPT_ATTR(Serializable) IkJoint final : public System::Object
{
    SCRIPT_CLASS(IkJoint, System::Object)

public:
    Ref<QuarnEngine::Transform> bone;
    Ref<IkLimits> limits;
    QuarnEngine::Quaternion initialRotation = QuarnEngine::Quaternion::get_identity(); // at Start
};

class CcdIkSolver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CcdIkSolver, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kMaxSteps = 21;

    void Start();
    // One solve; the distance left between the end effector and the target (0 when refused).
    float Solve();
    // The joint's limited axes clamped, the others written back as read in [0, 360).
    static void ClampJoint(Ref<IkJoint> joint);

    Ref<QuarnEngine::Transform> target;
    Ref<System::Array<IkJoint>> joints;
    bool dampen = false;
    float maxStepAngle = 0.5f;

    // What the last Solve did: the joint of each step in order, and the largest turn of a step (radians).
    SCRIPT_HIDDEN int32_t m_StepCount = 0;
    SCRIPT_HIDDEN int32_t m_StepJoints[kMaxSteps] = {};
    SCRIPT_HIDDEN float m_LargestTurn = 0.0f;

private:
    bool CheckChain();
};
} // namespace OstrevanPlugins
