#pragma once
// Bone axes: how a bone's three muscle values map onto its local rotation (a pre-rotation toward the
// parent, a post-rotation toward the bone, signs, limits and the way the three angles combine), the
// conversions both ways, the alignment of a bone's main axis onto a reference rotation, the change
// between a bone's rotation and its axes frame, and the set-up of a node's axes from a template. Free
// functions over caller-owned skeletons and poses; results depend only on the inputs (fixed
// polynomial trigonometry), so any thread and any worker count give the same bits.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/Human/Hand.h"

#include <cstdint>

namespace kinetra
{
// How the three axis angles combine (Axes::m_Type); any other value is independent half-angle
// tangents.
enum class AxesType : uint32_t
{
    kSwingAfterRoll = 1,
    kRollAfterSwing = 2,
    kEulerAngles = 3,
};

// The main-axis choice of a template: toward the child, or one fixed axis.
enum class AxesCode : int32_t
{
    kTowardChild = 0,
    kPositiveX = 1,
    kPositiveY = 2,
    kPositiveZ = 3,
    kNegativeX = -1,
    kNegativeY = -2,
    kNegativeZ = -3,
};

// A bone's default frame and range: the pre-rotation in tangent form (x, y, z, 1, used as it is),
// the reference direction, limits in degrees, signs, the axis type and the main-axis code.
struct BoneAxesTemplate
{
    float4 preRotation;
    float4 referenceDirection;
    float4 minimumDegrees;
    float4 maximumDegrees;
    float4 signs;
    uint32_t type;
    AxesCode code;
};

// The rotation (relative to the parent) of the muscle triple (lanes x, y, z) under these axes.
float4 AxesMusclesToRotation(const Axes& axes, const float4& muscles);
// Its inverse: the muscle triple of a local rotation.
float4 AxesRotationToMuscles(const Axes& axes, const float4& rotation);

// The node's local rotation in pose from the triple; a node without axes reads it as a tangent form.
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// rotation swung so that the node's main axis matches the reference's, its twist kept; returns it.
// A node without axes leaves rotation and returns noAxesResult.
float4 AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node,
                     const float4& noAxesResult);
// rotation x PostQ and rotation x conj(PostQ), normalised (a node without axes keeps the rotation).
float4 BoneToAxesFrame(const Human& human, int32_t node, const float4& rotation);
float4 AxesFrameToBone(const Human& human, int32_t node, const float4& rotation);
// Fills the node's axes from the template and the global pose: the main axis toward child (-1 for
// none) scaled by lengthFactor, mirrored signs and pre-rotation when side is 0.
void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& globalPose, const BoneAxesTemplate& axesTemplate,
                   int32_t node, int32_t child, int32_t side, float lengthFactor);

// The finger joints' arithmetic for the hand code: its templates set up and its muscles converted
// with the functions above.
class AxesHandJoints final : public HandJointOperations
{
public:
    void SetupAxes(Skeleton& skeleton, const SkeletonPose& pose, const FingerAxesDescriptor& descriptor, int32_t node,
                   int32_t referenceNode, int32_t side, float factor) override;
    void MuscleToRotation(const Skeleton& skeleton, int32_t node, const float4& muscles, SkeletonPose& pose) override;
};
} // namespace kinetra
