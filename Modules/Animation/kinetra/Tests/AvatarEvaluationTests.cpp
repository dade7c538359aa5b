// The avatar steps around the playable passes: root-motion deltas generic and human, the pivot
// between the feet, foot stabilisation and spacing, and the goal step's bookkeeping.
#include "Modules/Animation/kinetra/AvatarEvaluation.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace AvatarEvaluationTestsDetail
{
// A unit quaternion holds the half angle: a quarter turn gives y = w = 0.7071.
float4 TurnAboutY(float radians)
{
    return {0, std::sin(0.5f * radians), 0, std::cos(0.5f * radians)};
}

// The evaluation records of one animator over the test humanoid, or over a generic avatar.
class AvatarStepsTest : public ::testing::Test
{
protected:
    // Wires the records the way the avatar steps read them. Only m_Human is given a human;
    // m_Generic stays without one, and that alone makes it generic.
    AvatarStepsTest()
    {
        // Points at the fixture's own human, so a scale or spacing a test sets through GetHuman()
        // takes effect in the next step.
        m_Human.m_Human.Set(&m_Humanoid.GetHuman());
        for (SkeletonPose*& pose : m_Workspace.m_HumanPoses)
            pose = BuildSkeletonPose(m_Humanoid.GetSkeleton(), m_Allocator);
        for (uint32_t i = 0; i < 3; ++i)
            m_Output.m_HumanPoses[i] = &m_Poses[i];
        m_Output.m_Motion = &m_Motion;
        // With pending memory the root-motion step leaves the delta uncorrected, so the pivot
        // tests need this cleared.
        m_Memory.m_Pending = false;
    }
    ~AvatarStepsTest() override
    {
        for (SkeletonPose* pose : m_Workspace.m_HumanPoses)
            ReleaseSkeletonPose(pose, m_Allocator);
    }

    // Declared first because the poses are built from it and the destructor hands them back to it.
    memory::HeapAllocator m_Allocator{kMemTest};
    test::TestHumanoid m_Humanoid;
    AvatarConstant m_Human;
    AvatarConstant m_Generic;
    AvatarInput m_Input;
    AvatarMemory m_Memory;
    AvatarWorkspace m_Workspace;
    AvatarOutput m_Output;
    MotionRecord m_Motion;
    // The goal tests write and read index 2, whose goal array starts with the left foot, then the
    // right.
    HumanPose m_Poses[3];
};

// The delta of 1 along x is multiplied by the human's scale, then by the transform's scale, and
// turned by its rotation. Scale 2 with a quarter turn about y takes (1, 0, 0) to (0, 0, -2); scale
// 2 with a transform scale of 3 gives 6. The generic row also has a human scale of 2 but must
// still yield 1.
TEST_F(AvatarStepsTest, RootMotionDelta_GenericUnscaled_HumanAtItsScaleInTheTransformsFrame)
{
    m_Motion.m_DeltaX.t = {1, 0, 0, 0};
    struct Case
    {
        const char* name;
        bool human;
        float humanScale;
        float4 rotation;
        float4 scale;
        float4 expected;
    };
    const Case cases[] = {
        {"generic, identity", false, 2, QuaternionIdentity(), {1, 1, 1, 1}, {1, 0, 0, 0}},
        {"human scale 2, turned", true, 2, TurnAboutY(0.5f * kHumanPi), {1, 1, 1, 1}, {0, 0, -2, 0}},
        {"human scale 2, scaled 3", true, 2, QuaternionIdentity(), {3, 1, 1, 1}, {6, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Humanoid.GetHuman().m_Scale = c.humanScale;
        xform x;
        x.q = c.rotation;
        x.s = c.scale;
        ApplyRootMotionDelta(c.human ? m_Human : m_Generic, m_Input, m_Output, x, m_Workspace);
        ExpectNearVector(x.t, c.expected);
        ExpectSameRotation(x.q, c.rotation);
    }
}

TEST_F(AvatarStepsTest, HumanSteps_GenericAvatarSkipsThem)
{
    // Values that differ from what a human avatar would produce: applied root motion would move
    // the 7s, and a copied foot goal would put 3 into m_LeftFootX.
    m_Workspace.m_X.t = {7, 7, 7, 0};
    m_Motion.m_DeltaX.t = {1, 0, 0, 0};
    m_Memory.m_Pivot = {5, 0, 5, 0};
    m_Poses[2].m_GoalArray[0].m_X.t = {3, 0, 0, 0};
    EvaluateHumanRootMotion(m_Generic, m_Input, m_Memory, m_Workspace, m_Output);
    EvaluateAvatarGoals(m_Generic, m_Input, m_Output, m_Memory, m_Workspace, true);
    ExpectNearVector(m_Workspace.m_X.t, {7, 7, 7, 0});
    ExpectNearVector(m_Memory.m_Pivot, {5, 0, 5, 0});
    ExpectNearVector(m_Memory.m_LeftFootX.t, {0, 0, 0, 0});
}

// The left foot is still while the right one moves 0.2 along z. The pivot weight runs from 0 on
// the left foot towards the right one, and a still foot draws it to its side. Blend 0 ignores the
// speeds and gives 0.5, whatever weight was remembered; blend 1 gives 0.
TEST_F(AvatarStepsTest, HumanRootMotion_PivotBetweenTheFeet)
{
    m_Motion.m_LeftFootX.t = {-0.1f, 0, 0, 0};
    m_Motion.m_RightFootX.t = {0.1f, 0, 0, 0};
    m_Motion.m_RightFootDeltaX.t = {0, 0, 0.2f, 0};
    m_Motion.m_RecomputePivot = 1;
    m_Memory.m_Pivot = {1, 4, 1, 0}; // far from the feet: any correction would show
    m_Memory.m_PivotWeight = 0.9f;

    SCOPED_TRACE("blend 0: no correction, weight midway");
    m_Motion.m_DeltaX.t = {0.5f, 0.25f, 0, 0};
    m_Motion.m_PivotBlend = 0;
    EvaluateHumanRootMotion(m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    ExpectNearVector(m_Motion.m_DeltaX.t, {0.5f, 0.25f, 0, 0});
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.5f);

    SCOPED_TRACE("blend 1, still left foot: pivot on the left foot; y never corrected");
    // Set again because the step stores the pivot it computed, and the correction depends on the
    // distance from the remembered one.
    m_Memory.m_Pivot = {1, 4, 1, 0};
    m_Motion.m_PivotBlend = 1;
    EvaluateHumanRootMotion(m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    EXPECT_FLOAT_EQ(m_Memory.m_PivotWeight, 0.0f);
    ExpectNearVector(m_Memory.m_Pivot, m_Motion.m_LeftFootX.t);
    EXPECT_FLOAT_EQ(m_Motion.m_DeltaX.t.y, 0.25f);
    EXPECT_NE(m_Motion.m_DeltaX.t.x, 0.5f);
    // The correction only translates; a rotation here would turn the character whenever the pivot
    // changes feet.
    ExpectSameRotation(m_Motion.m_DeltaX.q, QuaternionIdentity());
}

TEST_F(AvatarStepsTest, HumanRootMotion_PendingMemoryKeepsTheDeltaAndMovesTheRootAtScale)
{
    m_Memory.m_Pending = true;
    m_Humanoid.GetHuman().m_Scale = 2;
    // Pivot and blend are set so that a correction would show if pending memory did not suppress
    // it. The root still advances: 1 along z at scale 2, added to (1, 0, 0), gives (1, 0, 2).
    m_Memory.m_Pivot = {1, 0, 1, 0};
    m_Motion.m_PivotBlend = 1;
    m_Motion.m_DeltaX.t = {0, 0, 1, 0};
    m_Memory.m_AvatarX.t = {1, 0, 0, 0};
    EvaluateHumanRootMotion(m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    ExpectNearVector(m_Motion.m_DeltaX.t, {0, 0, 1, 0});
    ExpectNearVector(m_Workspace.m_X.t, {1, 0, 2, 0});
}

// The foot may cover at most limit times delta time per update. In the last row the goal is 1 away
// along z, but limit 3 over 0.1 s allows 0.3, so the foot goes from 0.3 to 0.6. With limit 0 it
// stays at the remembered place however far the goal is.
TEST_F(AvatarStepsTest, FootStabilisation_FollowsTheGoalNoFasterThanTheRoot)
{
    m_Input.m_StabilizeFeet = true;
    m_Input.m_DeltaTime = 0.1f;
    m_Memory.m_LeftFootX.t = {0.2f, 0, 0.3f, 0};
    m_Memory.m_LeftFootX.q = TurnAboutY(0.1f);
    struct Case
    {
        const char* name;
        float speedTerm; // the clip's own foot speed, added to the root's (still here)
        float4 goal;
        float4 expected;
    };
    const Case cases[] = {
        {"still root keeps the remembered foot", 0.0f, {1.2f, 0, 0.3f, 0}, {0.2f, 0, 0.3f, 0}},
        {"root speed 0.1 gives limit 0", 0.1f, {1.2f, 0, 0.3f, 0}, {0.2f, 0, 0.3f, 0}},
        {"root speed 1.5 gives limit 3", 1.5f, {0.2f, 0, 1.3f, 0}, {0.2f, 0, 0.6f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Memory and goal are set for each row, since the step writes its result into both.
        m_Memory.m_LeftFootX.t = {0.2f, 0, 0.3f, 0};
        m_Memory.m_LeftFootX.q = QuaternionIdentity();
        m_Motion.m_LeftFootSpeedT = c.speedTerm;
        HumanGoal& goal = m_Poses[2].m_GoalArray[0];
        goal.m_X.t = c.goal;
        goal.m_X.q = QuaternionIdentity();
        AdjustFootGoal(FootSide::kLeft, m_Human, m_Input, m_Memory, m_Workspace, m_Output);
        ExpectNearVector(goal.m_X.t, c.expected);
        ExpectNearVector(m_Memory.m_LeftFootX.t, c.expected);
        // The stabilised goal gets full weight, so that the foot is really held there even if the
        // clip asked for no goal.
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
    }

    SCOPED_TRACE("a turned goal with a still root keeps the remembered rotation exactly");
    m_Motion.m_LeftFootSpeedT = 0;
    m_Memory.m_LeftFootX.q = TurnAboutY(0.1f);
    // Copied before the call, which overwrites the memory. Position already agrees after the last
    // row, so only the rotation is in dispute.
    const xform remembered = m_Memory.m_LeftFootX;
    m_Poses[2].m_GoalArray[0].m_X.q = TurnAboutY(1.0f);
    AdjustFootGoal(FootSide::kLeft, m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    const xform& kept = m_Poses[2].m_GoalArray[0].m_X;
    // Exact comparison: a rounding error per update would let a planted foot drift over time.
    EXPECT_EQ(kept.t.x, remembered.t.x);
    EXPECT_EQ(kept.t.z, remembered.t.z);
    EXPECT_EQ(kept.q.y, remembered.q.y);
    EXPECT_EQ(kept.q.w, remembered.q.w);
}

// The angle is twice the arctangent of y over w. A half turn has w = 0, so 1e-6 stands in for it
// and the result falls just short of pi instead of dividing by zero.
TEST(AvatarAngleVector, AHalfTurnUsesTheGuardForW)
{
    const float4 a = QuaternionAngleVector({0, 1, 0, 0});
    EXPECT_FLOAT_EQ(a.y, 2.0f * std::atan(1.0f / 1e-6f));
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    const float4 b = QuaternionAngleVector(TurnAboutY(0.5f));
    EXPECT_NEAR(b.y, 0.5f, 1e-5f);
}

TEST_F(AvatarStepsTest, FeetSpacing_NoneWithoutSpacingAndNeverVertical)
{
    Human& human = m_Humanoid.GetHuman();
    HumanGoal& left = m_Poses[2].m_GoalArray[0];
    HumanGoal& right = m_Poses[2].m_GoalArray[1];
    // Both feet share one place and a tilted rotation, so a push along the foot's own axes would
    // have a vertical part; the exact checks on y show that it is dropped.
    const float4 tilted = Normalize(float4{0.3f, 0.2f, 0.1f, 0.9f});
    left.m_X.t = right.m_X.t = {0, 0.5f, 0, 0};
    left.m_X.q = right.m_X.q = tilted;
    human.m_FeetSpacing = 0;
    AdjustFootGoal(FootSide::kLeft, m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    ExpectNearVector(left.m_X.t, {0, 0.5f, 0, 0});

    human.m_FeetSpacing = 0.25f;
    AdjustFootGoal(FootSide::kLeft, m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    AdjustFootGoal(FootSide::kRight, m_Human, m_Input, m_Memory, m_Workspace, m_Output);
    EXPECT_EQ(left.m_X.t.y, 0.5f);
    EXPECT_EQ(right.m_X.t.y, 0.5f);
    EXPECT_GT(Length3(left.m_X.t - right.m_X.t), 0.1f);
    // The midpoint stays put, so the feet move apart by equal and opposite amounts although they
    // are adjusted one after the other.
    ExpectNearVector(0.5f * (left.m_X.t + right.m_X.t), {0, 0.5f, 0, 0});
}

TEST_F(AvatarStepsTest, Goals_AllWeightsZero_OnlyCopyTheFootGoals)
{
    HumanPose& goals = m_Poses[2];
    goals.m_GoalArray[0].m_X.t = {0.1f, 0, 0.2f, 0};
    goals.m_GoalArray[1].m_X.t = {-0.1f, 0, 0.3f, 0};
    // A marker value: it survives while the goal flag is off and is replaced once the flag is on.
    goals.m_GoalArray[2].m_HintT = {9, 9, 9, 0};
    EvaluateAvatarGoals(m_Human, m_Input, m_Output, m_Memory, m_Workspace, false);
    ExpectNearVector(m_Memory.m_LeftFootX.t, {0.1f, 0, 0.2f, 0});
    ExpectNearVector(m_Memory.m_RightFootX.t, {-0.1f, 0, 0.3f, 0});
    ExpectNearVector(goals.m_GoalArray[2].m_HintT, {9, 9, 9, 0});

    SCOPED_TRACE("with the goal flag the hints are refreshed, nothing solved");
    const SkeletonPose& local = *m_Workspace.m_HumanPoses[0];
    // Taken by value because local refers to the live pose, which a solve would change in place.
    const xform hips = local.m_X[1];
    EvaluateAvatarGoals(m_Human, m_Input, m_Output, m_Memory, m_Workspace, true);
    EXPECT_NE(goals.m_GoalArray[2].m_HintT.x, 9.0f);
    ExpectNearVector(local.m_X[1].t, hips.t);
    ExpectSameRotation(local.m_X[1].q, hips.q);
}
} // namespace AvatarEvaluationTestsDetail
