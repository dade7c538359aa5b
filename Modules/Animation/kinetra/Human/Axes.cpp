/*
 * Converts between a bone's local rotation and three muscle values, and builds the per-bone axes
 * that conversion relies on. SetupBoneAxes derives a pre- and a post-rotation, limits and signs
 * from a global pose; AxesMusclesToRotation and AxesRotationToMuscles then use them in opposite
 * directions. The node-based functions look the axes up through AxesOf and fall back to a plain
 * form when a node has none. Axes must therefore be set up before muscles are converted, and the
 * two directions have to change together.
 */
#include "Modules/Animation/kinetra/Human/Axes.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"

namespace kinetra
{
namespace AxesDetail
{
constexpr float kParallelLimit = 1e-15f;

// Checks both the node and its axes id, so a negative or too large value of either ends as null,
// which callers treat as a bone without axes.
const Axes* AxesOf(const Skeleton& skeleton, int32_t node)
{
    if (node < 0 || static_cast<uint32_t>(node) >= skeleton.m_Count)
        return nullptr;
    const int32_t id = skeleton.m_Node[static_cast<uint32_t>(node)].m_AxesId;
    if (id < 0 || static_cast<uint32_t>(id) >= skeleton.m_AxesCount)
        return nullptr;
    return &skeleton.m_AxesArray[static_cast<uint32_t>(id)];
}

float Lane(const float4& v, int lane)
{
    return lane == 0 ? v.x : lane == 1 ? v.y : v.z;
}
float& Lane(float4& v, int lane)
{
    return lane == 0 ? v.x : lane == 1 ? v.y : v.z;
}

// Each side of zero has its own limit: with a minimum of -0.5, muscle -1 gives -0.5. A limit of 0
// locks that side, and a limit of the wrong sign passes the muscle through unscaled.
float MuscleToAngle(float muscle, float minimum, float maximum)
{
    if (muscle < 0)
        return minimum < 0 ? -(minimum * muscle) : minimum > 0 ? muscle : 0.0f;
    return maximum > 0 ? maximum * muscle : maximum < 0 ? muscle : 0.0f;
}

// Inverse of MuscleToAngle, case by case: angle -0.5 with a minimum of -0.5 gives -1. A zero limit
// yields 0, which also avoids the division.
float AngleToMuscle(float angle, float minimum, float maximum)
{
    if (angle < 0)
        return minimum < 0 ? -angle / minimum : minimum > 0 ? angle : 0.0f;
    return maximum > 0 ? angle / maximum : maximum < 0 ? angle : 0.0f;
}

float SignOf(float value)
{
    return value < 0 ? -1.0f : 1.0f;
}

float4 ParentGlobalRotation(const Skeleton& skeleton, const SkeletonPose& globalPose, int32_t node)
{
    const int32_t parent = skeleton.m_Node[static_cast<uint32_t>(node)].m_ParentId;
    // Only a parent stored before its child is accepted; a root, or any other order, counts as
    // having an unrotated parent.
    if (parent < 0 || parent >= node)
        return QuaternionIdentity();
    return globalPose.m_X[static_cast<uint32_t>(parent)].q;
}

float4 FixedAxis(AxesCode code)
{
    switch (code)
    {
    case AxesCode::kPositiveX:
        return {1, 0, 0, 0};
    case AxesCode::kPositiveY:
        return {0, 1, 0, 0};
    case AxesCode::kPositiveZ:
        return {0, 0, 1, 0};
    case AxesCode::kNegativeX:
        return {-1, 0, 0, 0};
    case AxesCode::kNegativeY:
        return {0, -1, 0, 0};
    // Also catches kTowardChild, which SetupBoneAxes filters out before calling.
    default:
        return {0, 0, -1, 0};
    }
}
} // namespace AxesDetail

using namespace AxesDetail;

float4 AxesMusclesToRotation(const Axes& axes, const float4& muscles)
{
    float4 axisRotation;
    // Euler axes take the muscles directly as angles; limits and signs play no part, nor do they
    // on the way back.
    if (static_cast<AxesType>(axes.m_Type) == AxesType::kEulerAngles)
        axisRotation = EulerXYZToQuaternion(muscles);
    else
    {
        float4 t;
        for (int lane = 0; lane < 3; ++lane)
        {
            const float angle = MuscleToAngle(Lane(muscles, lane), Lane(axes.m_Limit.m_Min, lane),
                                              Lane(axes.m_Limit.m_Max, lane));
            Lane(t, lane) = HalfAngleTangent(angle) * SignOf(Lane(axes.m_Sgn, lane));
        }
        switch (static_cast<AxesType>(axes.m_Type))
        {
        case AxesType::kSwingAfterRoll:
            // Equals the product of swing (0,y,z,1) and roll (x,0,0,1), with the roll applied
            // first. The next case swaps the factors, which flips the signs of the cross terms.
            axisRotation = {t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1};
            break;
        case AxesType::kRollAfterSwing:
            axisRotation = {t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1};
            break;
        default:
            axisRotation = {t.x, t.y, t.z, 1};
            break;
        }
        axisRotation = NormalizeQuaternion(axisRotation);
    }
    // The axis rotation lives in the frame between m_PreQ and m_PostQ. AxesRotationToMuscles peels
    // both off again with conjugates, which works only while they are unit quaternions.
    return NormalizeQuaternion(
        QuaternionMultiply(QuaternionMultiply(axes.m_PreQ, axisRotation), Conjugate(axes.m_PostQ)));
}

float4 AxesRotationToMuscles(const Axes& axes, const float4& rotation)
{
    const float4 axisRotation =
        NormalizeQuaternion(QuaternionMultiply(QuaternionMultiply(Conjugate(axes.m_PreQ), rotation), axes.m_PostQ));
    if (static_cast<AxesType>(axes.m_Type) == AxesType::kEulerAngles)
        return QuaternionToEulerXYZ(axisRotation);
    const float4 n = TangentForm(axisRotation);
    float4 t = n;
    // Undoes the cross terms of the roll and swing product, which leave a factor 1 + x*x. Tangents
    // (0.5, 0.2, 0.1) with swing after roll become (0.5, 0.25, 0); here roll is 0.8, so y is 0.25
    // * 0.8 = 0.2 and z is 0.125 * 0.8 = 0.1.
    const float roll = 1.0f / (1.0f + n.x * n.x);
    if (static_cast<AxesType>(axes.m_Type) == AxesType::kSwingAfterRoll)
        t = {n.x, (n.y - n.z * n.x) * roll, (n.z + n.y * n.x) * roll, 0};
    else if (static_cast<AxesType>(axes.m_Type) == AxesType::kRollAfterSwing)
        t = {n.x, (n.y + n.z * n.x) * roll, (n.z - n.y * n.x) * roll, 0};
    float4 muscles;
    for (int lane = 0; lane < 3; ++lane)
    {
        const float angle = 2.0f * PolyAtan(Lane(t, lane) * SignOf(Lane(axes.m_Sgn, lane)));
        Lane(muscles, lane) = AngleToMuscle(angle, Lane(axes.m_Limit.m_Min, lane), Lane(axes.m_Limit.m_Max, lane));
    }
    return muscles;
}

// node must be a valid index into the pose, since the check in AxesOf protects only the axes
// lookup. Without axes the muscles serve directly as x, y and z over a w of 1, and
// RotationToMuscles answers such nodes in tangent form.
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    const Axes* axes = AxesOf(skeleton, node);
    xform& local = pose.m_X[static_cast<uint32_t>(node)];
    if (axes == nullptr)
        local.q = NormalizeQuaternion({muscles.x, muscles.y, muscles.z, 1});
    else
        local.q = AxesMusclesToRotation(*axes, muscles);
}

float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& rotation = pose.m_X[static_cast<uint32_t>(node)].q;
    const Axes* axes = AxesOf(skeleton, node);
    if (axes == nullptr)
        return TangentForm(rotation);
    return AxesRotationToMuscles(*axes, rotation);
}

// Swings `rotation` so that the bone's x axis in its axes frame points where it does under
// `reference`. The result is both written back and returned; without axes `rotation` stays
// untouched and the caller's fallback is returned.
float4 AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node,
                     const float4& noAxesResult)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (axes == nullptr)
        return noAxesResult;
    const float4 xAxis{1, 0, 0, 0};
    const float4 a = RotateVector(NormalizeQuaternion(QuaternionMultiply(reference, axes->m_PostQ)), xAxis);
    const float4 b = RotateVector(NormalizeQuaternion(QuaternionMultiply(rotation, axes->m_PostQ)), xAxis);
    rotation = NormalizeQuaternion(QuaternionMultiply(ShortestArc(b, a), rotation));
    return rotation;
}

// Undone by AxesFrameToBone, which multiplies by the conjugate of the same m_PostQ; nodes without
// axes pass through both unchanged.
float4 BoneToAxesFrame(const Human& human, int32_t node, const float4& rotation)
{
    const Axes* axes = AxesOf(*human.m_Skeleton, node);
    if (axes == nullptr)
        return rotation;
    return NormalizeQuaternion(QuaternionMultiply(rotation, axes->m_PostQ));
}

float4 AxesFrameToBone(const Human& human, int32_t node, const float4& rotation)
{
    const Axes* axes = AxesOf(*human.m_Skeleton, node);
    if (axes == nullptr)
        return rotation;
    return NormalizeQuaternion(QuaternionMultiply(rotation, Conjugate(axes->m_PostQ)));
}

void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& globalPose, const BoneAxesTemplate& axesTemplate,
                   int32_t node, int32_t child, int32_t side, float lengthFactor)
{
    if (AxesOf(skeleton, node) == nullptr)
        return;
    // The null check above has validated both indices used here. Nodes with the same m_AxesId
    // share one entry, so the last setup wins.
    Axes& axes = skeleton.m_AxesArray[static_cast<uint32_t>(skeleton.m_Node[static_cast<uint32_t>(node)].m_AxesId)];
    const float4 mirror = side == 0 ? float4{-1, 1, -1, 1} : float4{1, 1, 1, 1};
    axes.m_Limit.m_Min = kRadiansPerDegree * Vector3(axesTemplate.minimumDegrees);
    axes.m_Limit.m_Max = kRadiansPerDegree * Vector3(axesTemplate.maximumDegrees);
    axes.m_Sgn = Lanes(Vector3(axesTemplate.signs), mirror);
    axes.m_Sgn.w = 1;
    axes.m_Length = 1;
    axes.m_Type = axesTemplate.type;

    const xform& nodeX = globalPose.m_X[static_cast<uint32_t>(node)];
    const float4 reference = Vector3(axesTemplate.referenceDirection);
    float extent = 1;
    float4 main{1, 0, 0, 0};
    float4 y{0, 0, 1, 0};
    float4 z{0, 1, 0, 0};
    if (child >= 0)
    {
        // A negative factor turns the main axis away from the child.
        const float4 delta = lengthFactor * Vector3(globalPose.m_X[static_cast<uint32_t>(child)].t - nodeX.t);
        const float length = Length3(delta);
        // The frame needs a child at some distance and not in line with the reference direction.
        // Otherwise the division or the cross product would have nothing to work with, so the
        // initial axes and an extent of 1 remain.
        if (length > kParallelLimit && Length3(Cross3(reference, delta)) > kParallelLimit)
        {
            extent = length;
            main = (1.0f / length) * delta;
            y = NormalizeVector3(Cross3(reference, delta));
            z = Cross3(main, y);
        }
    }
    // A fixed axis replaces the direction only; the extent measured to the child is kept.
    if (axesTemplate.code != AxesCode::kTowardChild)
    {
        const float4 fixed = FixedAxis(axesTemplate.code);
        if (Length3(Cross3(reference, fixed)) > kParallelLimit)
        {
            main = fixed;
            y = NormalizeVector3(Cross3(reference, fixed));
            z = Cross3(fixed, y);
        }
    }
    axes.m_Length = (lengthFactor < 0 ? -lengthFactor : lengthFactor) * extent;

    const float4 frame = QuaternionFromBasis(main, y, z);
    float4 pre = axesTemplate.preRotation;
    // Negating w turns the rotation the opposite way, which mirrors the template for side 0.
    if (side == 0)
        pre.w = -pre.w;
    // With zero muscles the frame cancels out, leaving the inverse parent rotation times pre times
    // the node's global rotation. An identity pre thus reproduces the pose given here, which must
    // hold global rotations.
    axes.m_PreQ = NormalizeQuaternion(QuaternionMultiply(Conjugate(ParentGlobalRotation(skeleton, globalPose, node)),
                                                         QuaternionMultiply(pre, frame)));
    axes.m_PostQ = NormalizeQuaternion(QuaternionMultiply(Conjugate(nodeX.q), frame));
}

void AxesHandJoints::SetupAxes(Skeleton& skeleton, const SkeletonPose& pose, const FingerAxesDescriptor& descriptor,
                               int32_t node, int32_t referenceNode, int32_t side, float factor)
{
    // The initialiser is positional, so its order must follow BoneAxesTemplate. Fingers always use
    // kTowardChild, with referenceNode in the child's role.
    const BoneAxesTemplate axesTemplate{descriptor.preRotation, descriptor.referenceAxis, descriptor.minimumDegrees,
                                        descriptor.maximumDegrees, descriptor.signs,       descriptor.type,
                                        AxesCode::kTowardChild};
    SetupBoneAxes(skeleton, pose, axesTemplate, node, referenceNode, side, factor);
}

void AxesHandJoints::MuscleToRotation(const Skeleton& skeleton, int32_t node, const float4& muscles,
                                      SkeletonPose& pose)
{
    MusclesToRotation(skeleton, pose, muscles, node);
}
} // namespace kinetra
