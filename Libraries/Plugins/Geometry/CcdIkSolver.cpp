/*
 * Turns the bones of a joint chain, one at a time from the tip toward the root and round again, so
 * that the last bone approaches the target. Each step of Solve aims one joint, clamps it through
 * ClampJoint and records its index, and later steps work from the positions this leaves. The loop
 * stops when the tip is close enough or the step limit is reached.
 */
#include "Libraries/Plugins/Geometry/CcdIkSolver.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cmath>
#include <string>

namespace OstrevanPlugins
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

namespace
{
// Directions within about 0.26 degrees of each other count as aligned, and the joint is neither
// turned nor clamped.
constexpr float kAlignedCosine = 0.99999f;
constexpr float kRadiansToDegrees = 57.29578f;
// A squared distance, so the tip is close enough at 0.1 units.
constexpr float kCloseEnoughSquared = 0.01f;
constexpr int32_t kLastStepIndex = 19;

// An angle read in [0, 360) as a signed angle, clamped to the limit.
float Limited(float angle, float minimum, float maximum)
{
    // Without this step an angle of 350 would be clamped to the maximum of a -30 to 30 range; read
    // as -10 it stays inside. Limits are therefore meant as signed angles.
    if (angle > 180.0f)
        angle -= 360.0f;
    return angle < minimum ? minimum : (angle > maximum ? maximum : angle);
}
} // namespace

void CcdIkSolver::Start()
{
    if (!target)
        target = get_transform();
    if (!joints)
        return;
    for (int32_t i = 0; i < joints->Length(); ++i)
        if (Ref<IkJoint> joint = (*joints)[i]; joint && joint->bone)
            joint->initialRotation = joint->bone->get_localRotation();
}

// Stops at the first problem found, so the log names one bad joint at a time. Solve relies on it
// for every reference it follows without testing.
bool CcdIkSolver::CheckChain()
{
    std::string problem;
    if (!joints || joints->Length() == 0)
        problem = "the chain has no joints";
    else if (!target)
        problem = "it has no target";
    else
        for (int32_t i = 0; i < joints->Length() && problem.empty(); ++i)
        {
            const Ref<IkJoint> joint = (*joints)[i];
            if (!joint || !joint->bone || !joint->limits)
                problem = "joint " + std::to_string(i) + " has no bone or no limits";
        }
    if (problem.empty())
        return true;
    QuarnEngine::Debug::LogError(System::String::FromUtf8("CcdIkSolver on '" + get_gameObject()->get_name()->ToUtf8() +
                                                          "': " + problem + "; nothing is solved"),
                                 get_gameObject());
    return false;
}

float CcdIkSolver::Solve()
{
    m_StepCount = 0;
    m_LargestTurn = 0.0f;
    // A refused chain also answers 0, the same as a perfect reach; the step count of 0 tells the
    // two apart.
    if (!CheckChain())
        return 0.0f;
    const int32_t count = joints->Length();
    const Ref<QuarnEngine::Transform> effector = (*joints)[count - 1]->bone;
    int32_t j = count;
    int32_t step = -1;
    while (true)
    {
        // The index starts one past the end, so three joints are visited as 2, 1, 0, 2 and so on.
        if (--j < 0)
            j = count - 1;
        const Ref<IkJoint> joint = (*joints)[j];
        const Ref<QuarnEngine::Transform> bone = joint->bone;
        const Vector3 p = bone->get_position();
        const Vector3 q = effector->get_position();
        const Vector3 t = target->get_position();
        const Vector3 a = Vector3::Normalize(q - p);
        const Vector3 b = Vector3::Normalize(t - p);
        const float k = Vector3::Dot(a, b);
        if (k < kAlignedCosine)
        {
            const Vector3 axis = Vector3::Normalize(Vector3::Cross(a, b));
            // Rounding can push the dot product slightly below -1, where acos gives no number. The
            // upper end needs no guard because of the test above.
            float angle = std::acos(k < -1.0f ? -1.0f : k);
            // maxStepAngle is compared before the conversion to degrees, so it is in radians, as
            // is m_LargestTurn.
            if (dampen && angle > maxStepAngle)
                angle = maxStepAngle;
            // No axis (the end effector's own step, or directions exactly opposite): no turn.
            if (axis.get_sqrMagnitude() > 0.0f)
            {
                // The axis comes from world positions, so the turn is multiplied in front of the
                // world rotation.
                bone->set_rotation(Quaternion::AngleAxis(angle * kRadiansToDegrees, axis) * bone->get_rotation());
                m_LargestTurn = angle > m_LargestTurn ? angle : m_LargestTurn;
            }
            // Clamping right after the turn lets the next joint aim from the pose the limits
            // allow.
            ClampJoint(joint);
        }
        ++step;
        m_StepJoints[step] = j;
        m_StepCount = step + 1;
        // q was read before this step's turn, so a turn that brings the tip to the target is
        // noticed one step later.
        if (step > kLastStepIndex || (q - t).get_sqrMagnitude() <= kCloseEnoughSquared)
            break;
    }
    // Positions are read again here so that the distance includes the last turn and its clamping.
    return Vector3::Distance(effector->get_position(), target->get_position());
}

void CcdIkSolver::ClampJoint(Ref<IkJoint> joint)
{
    if (!joint || !joint->bone || !joint->limits)
        return;
    const Ref<IkLimits> limits = joint->limits;
    // The limits apply to the angles relative to the parent bone. An axis without a limit keeps
    // the angle it was read with.
    Vector3 euler = joint->bone->get_localEulerAngles();
    if (limits->limitX)
        euler.x = Limited(euler.x, limits->minX, limits->maxX);
    if (limits->limitY)
        euler.y = Limited(euler.y, limits->minY, limits->maxY);
    if (limits->limitZ)
        euler.z = Limited(euler.z, limits->minZ, limits->maxZ);
    joint->bone->set_localRotation(Quaternion::Euler(euler));
}
} // namespace OstrevanPlugins
