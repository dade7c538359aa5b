/*
 * Evaluates a built clip at chosen times and reduces the samples to the numbers stored in its
 * constant. One sampler object owns the curve cache and a single value array for the length of a
 * call, and root transforms, poses and motion transforms are all read out of that array. Sampling
 * the two ends writes m_StartX, which the speed averaging reads back when the original orientation
 * is kept or the orientation is loop-blended, so the ends have to be sampled before the speeds.
 */
#include "Modules/Animation/kinetra/Clips/ClipSummary.h"

#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Clips/ClipRootMotion.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cmath>
#include <vector>

namespace kinetra
{
namespace ClipSummaryDetail
{
constexpr float kScaleGuard = 1e-9f;

// A scale axis collapsed to about zero yields 0, so the speed along it becomes 0 instead of
// infinite.
float GuardedReciprocal(float value)
{
    return std::fabs(value) < kScaleGuard ? 0.0f : 1.0f / value;
}

// A cache and value array for the whole clip, released with the sampler.
class ClipSampler
{
public:
    explicit ClipSampler(const Clip& clip)
        : m_Allocator(kMemTempAlloc), m_Clip(clip), m_Cache(CreateClipCurveCache(clip, m_Allocator)),
          m_Values(CreateClipCurveValues(clip, m_Allocator))
    {
    }
    ~ClipSampler()
    {
        DestroyClipCurveValues(m_Values, m_Allocator);
        DestroyClipCurveCache(m_Cache, m_Allocator);
    }
    ClipSampler(const ClipSampler&) = delete;
    ClipSampler& operator=(const ClipSampler&) = delete;

    // Each call overwrites the same array, so an earlier result must be copied before the next
    // call.
    const float* Sample(float time)
    {
        EvaluateClipCurves(m_Clip, time, *m_Cache, *m_Values);
        return m_Values->m_Values;
    }

private:
    // Must stay declared before the two pointers: members initialise in declaration order, and
    // both are created from this allocator.
    memory::HeapAllocator m_Allocator;
    const Clip& m_Clip;
    ClipCurveCache* m_Cache;
    ClipCurveValues* m_Values;
};

HumanPose PoseFromValues(const ClipMuscleConstant& constant, const float* values)
{
    HumanPose pose;
    InitHumanPose(pose);
    GetHumanPoseFromValues(constant, values, pose);
    return pose;
}

// The motion transform of one sample: the motion curves, else the root's yaw with the offsets.
xform SampleMotionX(const ClipMuscleConstant& constant, const float* values)
{
    if (HasMotionCurves(constant))
        return GetXFromValues(constant, values, kMotionGroup);
    xform x = GetXFromValues(constant, values, kRootGroup);
    const float half = OrientationOffsetHalfAngle(constant.m_OrientationOffsetY);
    // Normalised, (0, tan(half), 0, 1) is the yaw by twice half: half = pi/4 gives tan 1 and (0,
    // 0.7071, 0, 0.7071).
    float4 dq = NormalizeUnguarded({0, std::tan(half), 0, 1});
    if (constant.m_KeepOriginalOrientation)
        dq = NormalizeUnguarded(QuaternionMultiply(dq, Conjugate(constant.m_StartX.q)));
    // With loop blend the yaw comes from the start for every sample, so the steps between samples
    // show no turn.
    x.q = NormalizeUnguarded(
        QuaternionMultiply(dq, YawRotation(constant.m_LoopBlendOrientation ? constant.m_StartX.q : x.q)));
    return x;
}
} // namespace ClipSummaryDetail

uint32_t ClipCurveCount(const ClipMuscleConstant& constant)
{
    return GetClipCurveCount(*constant.m_Clip);
}

void SampleClipStartStop(ClipMuscleConstant& constant, uint32_t flags)
{
    using namespace ClipSummaryDetail;
    const Clip& clip = *constant.m_Clip;
    const uint32_t count = GetClipCurveCount(clip);
    std::vector<float> start;
    ClipSampler sampler(clip);
    const float* startValues = sampler.Sample(constant.m_StartTime);
    start.assign(startValues, startValues + count);
    const float* stop = sampler.Sample(constant.m_StopTime);
    ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    // Bounded by both counts; deltas past the clip's curves keep their old contents.
    for (uint32_t i = 0; i < constant.m_ValueArrayDeltaCount && i < count; ++i)
        deltas[i] = {start[i], stop[i]};
    constant.m_StartX = GetXFromValues(constant, start.data(), kRootGroup);
    constant.m_StopX = GetXFromValues(constant, stop, kRootGroup);
    if ((flags & kClipSampleHumanoid) == 0)
        return;
    const HumanPose startPose = PoseFromValues(constant, start.data());
    const HumanPose stopPose = PoseFromValues(constant, stop);
    SubtractHumanPose(constant.m_DeltaPose, startPose, stopPose);
    constant.m_LeftFootStartX = startPose.m_GoalArray[uint32_t(HumanGoalIndex::kLeftFoot)].m_X;
    constant.m_RightFootStartX = startPose.m_GoalArray[uint32_t(HumanGoalIndex::kRightFoot)].m_X;
}

// Averages the speeds of the single steps, each in the frame of the step's first sample. A
// character running a full circle therefore keeps its forward speed, where total displacement over
// duration would give 0.
void ComputeClipAverageSpeeds(ClipMuscleConstant& constant, int32_t intervals)
{
    using namespace ClipSummaryDetail;
    float4 velocity;
    float angular = 0;
    const float duration = constant.m_StopTime - constant.m_StartTime;
    // Equal start and stop times have no speed (and would divide by a zero step).
    if (intervals > 0 && duration != 0)
    {
        const float step = duration / static_cast<float>(intervals);
        ClipSampler sampler(*constant.m_Clip);
        float time = constant.m_StartTime;
        xform previous = SampleMotionX(constant, sampler.Sample(time));
        for (int32_t i = 1; i <= intervals; ++i)
        {
            time += step;
            const xform current = SampleMotionX(constant, sampler.Sample(time));
            const float4 reciprocal{GuardedReciprocal(previous.s.x), GuardedReciprocal(previous.s.y),
                                    GuardedReciprocal(previous.s.z), GuardedReciprocal(previous.s.w)};
            float4 v = ComponentMultiply(QuaternionRotate(Conjugate(previous.q), current.t - previous.t), reciprocal);
            float4 d = QuaternionMultiply(Conjugate(previous.q), current.q);
            if (constant.m_Mirror)
            {
                // Mirroring across the YZ plane flips x of a vector, and y and z of a rotation.
                v = ComponentMultiply(v, {-1, 1, 1, 0});
                d = ComponentMultiply(d, {1, -1, -1, 1});
            }
            const float w = std::fabs(d.w) < kTangentGuard ? kTangentGuard : d.w;
            velocity = velocity + (1.0f / step) * v;
            // Yaw of the step: d = (0, 0.7071, 0, 0.7071) has ratio 1, so 2 * atan(1) = pi/2. The
            // ratio is equal for d and -d, so the quaternion's sign does not matter.
            angular += 2.0f * PolyAtan(d.y / w) / step;
            previous = current;
        }
        velocity = (1.0f / static_cast<float>(intervals)) * velocity;
        angular /= static_cast<float>(intervals);
    }
    if (constant.m_LoopBlendPositionXZ)
        velocity.x = velocity.z = 0;
    if (constant.m_LoopBlendPositionY)
        velocity.y = 0;
    constant.m_AverageSpeed = velocity;
    constant.m_AverageAngularSpeed = angular;
}
} // namespace kinetra
