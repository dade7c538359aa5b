// A clip's summary values sampled from its curves (start and stop values, root at both ends, the
// start pose against the stop pose, average speeds) and the human pose a humanoid clip shows, with
// its loop-blend correction and mirroring.
#include "Modules/Animation/kinetra/Clips/ClipSummary.h"

#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipHumanPose.h"
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace ClipSummaryTestsDetail
{
// The root group holds three translation curves and then the quaternion's four, so +2 is t.z, +4
// is q.y and +6 is q.w.
constexpr int32_t kRootTZ = kRootGroup + 2;
constexpr int32_t kRootQY = kRootGroup + 4;
constexpr int32_t kRootQW = kRootGroup + 6;

// A clip of dense curves sampled at rate from time 0, frame after frame, and its constant, whose
// humanoid entries name the curves in order.
struct DenseMotionClip
{
    ChainedAllocator allocator{kMemTest};
    ClipMuscleConstant* constant = nullptr;

    // Column c of every frame drives the humanoid entry entries[c]. Nothing is checked: each frame
    // needs at least entries.size() values, and an empty list of frames would make size() - 1 wrap
    // around in the stop time.
    DenseMotionClip(const std::vector<int32_t>& entries, const std::vector<std::vector<float>>& frames, float rate)
    {
        Clip* clip = CreateClip(allocator);
        DenseClip& dense = clip->m_DenseClip;
        dense.m_FrameCount = static_cast<int32_t>(frames.size());
        dense.m_CurveCount = static_cast<uint32_t>(entries.size());
        dense.m_SampleRate = rate;
        dense.m_SampleCount = dense.m_CurveCount * static_cast<uint32_t>(frames.size());
        float* samples = memory::NewZeroedArray<float>(allocator, dense.m_SampleCount, alignof(float));
        // Samples lie frame after frame: with two curves, curve 0 of frame 1 is at index 2.
        for (size_t f = 0; f < frames.size(); ++f)
            for (size_t c = 0; c < entries.size(); ++c)
                samples[f * entries.size() + c] = frames[f][c];
        dense.m_SampleArray.Set(samples);
        constant = CreateClipMuscleConstant(*clip, allocator);
        // The index array leads from a humanoid entry to its curve: in the walk below, kRootTZ
        // gets 0 and kRootQW gets 1.
        for (size_t c = 0; c < entries.size(); ++c)
            constant->m_IndexArray[entries[c]] = static_cast<int32_t>(c);
        // The last frame's time, since frame 0 is at time 0: two frames at rate 0.5 stop at 2 s,
        // 21 frames at rate 20 stop at 1 s.
        constant->m_StopTime = static_cast<float>(frames.size() - 1) / rate;
    }
};

// The root goes from z = 0 to z = 2 in 2 s without turning, so the expected speed is 1 along z.
DenseMotionClip WalkingForward()
{
    return DenseMotionClip({kRootTZ, kRootQW}, {{0, 1}, {2, 1}}, 0.5f);
}

DenseMotionClip TurningQuarter()
{
    std::vector<std::vector<float>> frames;
    for (int i = 0; i <= 20; ++i)
    {
        const float4 q = AxisAngleQuaternion({0, 1, 0, 0}, 0.5f * kHumanPi * static_cast<float>(i) / 20);
        frames.push_back({q.y, q.w});
    }
    return DenseMotionClip({kRootQY, kRootQW}, frames, 20);
}
} // namespace ClipSummaryTestsDetail
using namespace ClipSummaryTestsDetail;

TEST(ClipSummaryTests, AverageSpeedsOfAWalkAndATurn)
{
    DenseMotionClip walk = WalkingForward();
    EXPECT_EQ(ClipCurveCount(*walk.constant), 2u);
    SampleClipStartStop(*walk.constant, 0);
    ComputeClipAverageSpeeds(*walk.constant, kClipAverageSpeedIntervals);
    ExpectNearVector(walk.constant->m_AverageSpeed, {0, 0, 1, 0});
    EXPECT_NEAR(walk.constant->m_AverageAngularSpeed, 0, 1e-6f);
    EXPECT_EQ(walk.constant->m_ValueArrayDelta[0].m_Start, 0);
    EXPECT_EQ(walk.constant->m_ValueArrayDelta[0].m_Stop, 2);
    EXPECT_EQ(walk.constant->m_StopX.t.z, 2);

    // The walk moves along z alone, so taking the XZ movement out of the average leaves exactly
    // zero in every lane.
    walk.constant->m_LoopBlendPositionXZ = true;
    ComputeClipAverageSpeeds(*walk.constant, kClipAverageSpeedIntervals);
    EXPECT_EQ(walk.constant->m_AverageSpeed, float4());

    DenseMotionClip turn = TurningQuarter();
    SampleClipStartStop(*turn.constant, 0);
    ComputeClipAverageSpeeds(*turn.constant, kClipAverageSpeedIntervals);
    EXPECT_NEAR(turn.constant->m_AverageAngularSpeed, 0.5f * kHumanPi, 1e-4f);
    // Mirroring turns the other way. The flag is read when the speeds are computed, so no new
    // sampling is needed for the sign to change.
    turn.constant->m_Mirror = true;
    ComputeClipAverageSpeeds(*turn.constant, kClipAverageSpeedIntervals);
    EXPECT_NEAR(turn.constant->m_AverageAngularSpeed, -0.5f * kHumanPi, 1e-4f);

    // With start and stop equal there is no time to divide by. The result must be exactly 0, which
    // also shows that the -pi/2 of the call before is overwritten.
    turn.constant->m_StopTime = turn.constant->m_StartTime;
    ComputeClipAverageSpeeds(*turn.constant, kClipAverageSpeedIntervals);
    EXPECT_EQ(turn.constant->m_AverageAngularSpeed, 0) << "a clip of no length has no speed";
}

TEST(ClipSummaryTests, EqualStartAndStopPosesGiveAnIdentityDeltaPose)
{
    const float4 q = NormalizeQuaternion({0.1f, 0.3f, 0, 1});
    // Both frames are the same, so every difference between stop and start vanishes: muscle 3
    // gives 0.4 - 0.4 = 0.
    DenseMotionClip still({kRootTZ, kRootQY, kRootQW, kFirstMuscleCurve + 3, kLeftFootGroup + 1},
                          {{1, q.y, q.w, 0.4f, 0.2f}, {1, q.y, q.w, 0.4f, 0.2f}}, 1);
    SampleClipStartStop(*still.constant, kClipSampleHumanoid);
    const HumanPose& delta = still.constant->m_DeltaPose;
    ExpectNearVector(delta.m_RootX.t, float4());
    ExpectSameRotation(delta.m_RootX.q, QuaternionIdentity());
    EXPECT_EQ(delta.m_DoFArray[3], 0);
    ExpectNearVector(delta.m_GoalArray[0].m_X.t, float4());
    // The foot's start transform keeps the sampled height itself, although its delta is zero.
    EXPECT_EQ(still.constant->m_LeftFootStartX.t.y, 0.2f);
    // Root curves alone do not count as human curves; the still clip also has a muscle and a foot
    // goal. The temporary clip lives until the end of the statement, so its constant is valid
    // during the call.
    EXPECT_FALSE(HasHumanCurves(WalkingForward().constant[0]));
    EXPECT_TRUE(HasHumanCurves(*still.constant));
}

TEST(ClipHumanPoseTests, LoopBlendCorrectionMirroringAndTheMotionFrame)
{
    DenseMotionClip clip({kFirstMuscleCurve + 10, kLeftFootGroup, kRootGroup + 6}, {{0.2f, 1, 1}, {0.2f, 1, 1}}, 1);
    ClipMuscleConstant& constant = *clip.constant;
    constant.m_LoopBlend = true;
    // The delta is set by hand because the two equal frames would give none, and the correction
    // would then not show.
    constant.m_DeltaPose.m_DoFArray[10] = 0.4f;
    constant.m_DeltaPose.m_RootX.t = {2, 0, 0, 0};
    // In the column order of the clip: muscle 10, the left foot's x, the root's q.w.
    const float values[3] = {0.2f, 1, 1};
    ClipMotionX clipX;
    clipX.rootX.t = {0, 1, 0, 0};

    // The clip runs from 0 to 1 s, so at 0.5 a looping clip gets half the delta: 0.2 + 0.5 * 0.4 =
    // 0.4. Without looping it stays at 0.2. The stored and the requested mirror cancel each other
    // when both are set.
    struct Case
    {
        const char* name;
        float time;
        bool loop;
        bool storedMirror;
        bool mirror;
        float muscle10;
    };
    // Muscle 10 (the head's second) changes sign when mirrored.
    const Case cases[] = {
        {"loop at 0", 0, true, false, false, 0.2f},
        {"loop at 0.5 adds half the delta", 0.5f, true, false, false, 0.4f},
        {"loop blend without looping", 0.5f, false, false, false, 0.2f},
        {"mirrored", 0, true, false, true, -0.2f},
        {"stored mirrored and mirror requested", 0, true, true, true, 0.2f},
    };
    for (const Case& c : cases)
    {
        constant.m_Mirror = c.storedMirror;
        ClipEvaluationInput input;
        input.time = c.time;
        input.mirror = c.mirror;
        HumanPose pose;
        InitHumanPose(pose);
        EvaluateClipHumanPose(constant, input, values, clipX, pose, c.loop);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[10], c.muscle10) << c.name;
        // The pose's root is the one handed in, in each case; the root delta of 2 along x leaves
        // no trace in it.
        EXPECT_EQ(pose.m_RootX.t, clipX.rootX.t) << c.name;
        // Goal 0 is the left foot and goal 1 the right, so the left foot's curve shows up in goal
        // 1 when exactly one mirror flag is set. The curve gives only x; the height of 1 comes
        // from the root in clipX.
        const float4 foot = pose.m_GoalArray[c.mirror != c.storedMirror ? 1 : 0].m_X.t;
        EXPECT_FLOAT_EQ(foot.y, 1) << c.name << ": the goal is in the motion's frame";
    }
}
