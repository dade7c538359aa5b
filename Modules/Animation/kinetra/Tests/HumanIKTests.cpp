// Humanoid IK on built humanoids and small chains: limbs reaching goals, stretching, hints,
// look-at clamping and the guarded look-at cases, goal rotations.
#include "Modules/Animation/kinetra/Human/HumanIK.h"

#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace HumanIKTestsDetail
{
// kinetra's bone, not the engine's avatar bone of the same name.
using kinetra::HumanBone;
// Reads whatever the pose holds now. After a solve that changed local rotations, the tests first
// call PoseLocalToGlobal, or the position could be out of date.
float4 PositionOf(const SkeletonPose& pose, int32_t node)
{
    return Vector3(pose.m_X[node].t);
}

// A reachable goal for each limb: 70 % of the limb's length from its top, down and forward.
float4 ReachableGoal(test::TestHumanoid& humanoid, uint32_t goal)
{
    // The lengths are measured on the current global pose, so the humanoid has to be retargeted
    // before this is called.
    const LimbBones limb = GoalLimb(goal);
    const SkeletonPose& global = humanoid.Global();
    const float4 top = PositionOf(global, humanoid.Node(limb.top));
    const float length = Length3(PositionOf(global, humanoid.Node(limb.middle)) - top) +
                         Length3(PositionOf(global, humanoid.Node(limb.end)) - PositionOf(global, humanoid.Node(limb.middle)));
    // Even goals go to -X and odd goals to +X, so that each limb reaches out to its own side.
    const float side = goal % 2 == 0 ? -1.0f : 1.0f;
    // Goals 0 and 1 are the legs, which reach mostly down. The arms get an equal share of sideways
    // and down.
    const float4 direction = goal < 2 ? float4{0.1f * side, -0.9f, 0.3f, 0} : float4{0.6f * side, -0.6f, 0.5f, 0};
    // The direction is normalised first, so the goal lies exactly 0.7 limb lengths from the top.
    // That is short enough to need a bent limb, so the solver has to change the middle joint and
    // not merely swing the limb.
    return top + 0.7f * length * NormalizeVector3(direction);
}

// A chain root, top, middle, end from global positions, its poses built by the caller's allocator.
struct IkChain
{
    memory::HeapAllocator allocator{kMemTest};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    // The end stays at (2, 0, 0), and the caller picks the middle. With the middle at (1, 0, 0)
    // the limb is straight and both bones are 1 long.
    explicit IkChain(const float4& middle)
    {
        skeleton = BuildSkeleton(4, 0, allocator);
        for (uint32_t i = 1; i < 4; ++i)
            skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        global = BuildSkeletonPose(*skeleton, allocator);
        local = BuildSkeletonPose(*skeleton, allocator);
        global->m_X[2].t = middle;
        global->m_X[3].t = {2, 0, 0, 0};
        // The positions are written to the global pose, and the local one is derived from them.
        // The solver functions take both, so the two have to describe the same chain.
        PoseGlobalToLocal(*skeleton, *global, *local);
    }
    ~IkChain()
    {
        ReleaseSkeletonPose(local, allocator);
        ReleaseSkeletonPose(global, allocator);
        ReleaseSkeleton(skeleton, allocator);
    }
};

// Looks at translation and rotation, where a division by a zero length would leave NaN or
// infinity. Scale isn't looked at.
bool IsFinite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
    {
        const xform& x = pose.m_X[i];
        for (float v : {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w})
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

// Solves one limb at a time on a fresh humanoid, so that an earlier solve can't influence the next
// goal.
TEST(HumanIK, PutsTheEndBoneOnAReachableGoalWhenThePositionWeightIsOne)
{
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        SCOPED_TRACE(testing::Message() << "goal " << g);
        test::TestHumanoid humanoid;
        humanoid.Retarget(HumanPose{});
        HumanPose pose;
        pose.m_GoalArray[g].m_X.t = ReachableGoal(humanoid, g);
        pose.m_GoalArray[g].m_WeightT = 1;
        SolveHumanIK(humanoid.GetHuman(), pose, humanoid.Local(), humanoid.Global(), humanoid.Scratch());
        // The end position is rebuilt from the solved local pose, so the check covers what the
        // solver wrote there and doesn't depend on the state in which it left the global pose.
        PoseLocalToGlobal(humanoid.GetSkeleton(), humanoid.Local(), humanoid.Global());
        ExpectNearVector(PositionOf(humanoid.Global(), humanoid.Node(GoalLimb(g).end)), pose.m_GoalArray[g].m_X.t, 1e-4f);
    }
}

// Repeats the half-weight solve by hand on a second humanoid in the same starting pose. It aims at
// the halfway point with SolveTwoBoneLimb at full strength, then blends the top bone, and compares
// the result with SolveHumanIK.
TEST(HumanIK, AimsHalfwayAndBlendsTheTopBoneBackByTheFourthPowerWhenTheWeightIsHalf)
{
    const uint32_t goal = uint32_t(HumanGoalIndex::kLeftHand);
    const LimbBones limb = GoalLimb(goal);
    test::TestHumanoid solved;
    test::TestHumanoid expected;
    solved.Retarget(HumanPose{});
    expected.Retarget(HumanPose{});
    HumanPose pose;
    pose.m_GoalArray[goal].m_X.t = ReachableGoal(solved, goal);
    pose.m_GoalArray[goal].m_WeightT = 0.5f;
    SolveHumanIK(solved.GetHuman(), pose, solved.Local(), solved.Global(), solved.Scratch());

    const Skeleton& skeleton = expected.GetSkeleton();
    const int32_t top = expected.Node(limb.top);
    const int32_t middle = expected.Node(limb.middle);
    const int32_t end = expected.Node(limb.end);
    // Has to be read before the limb is solved, because the solve overwrites this local rotation.
    const float4 before = expected.Local().m_X[top].q;
    const float4 endT = PositionOf(expected.Global(), end);
    // A position weight of 0.5 moves the aim, not the result: the limb is solved for a point
    // midway between the present end position and the goal.
    const float4 halfway = endT + 0.5f * (pose.m_GoalArray[goal].m_X.t - endT);
    SolveTwoBoneLimb(skeleton, top, middle, end, halfway, expected.Local(), expected.Global(), 1.0f);
    const float4 full = expected.Local().m_X[top].q;
    // 0.5 to the fourth power is 0.0625, so the top bone keeps 6.25 % of its old rotation and
    // 93.75 % of the solved one. A quaternion and its negative are the same rotation, so the signs
    // have to agree before the lanes are mixed.
    const float4 blended = NormalizeQuaternion(full + 0.0625f * (AlignSign(before, full) - full));
    ExpectSameRotation(solved.Local().m_X[top].q, blended, 1e-5f);
    // The middle bone takes the solved rotation as it is; just the top bone is blended back.
    ExpectSameRotation(solved.Local().m_X[middle].q, expected.Local().m_X[middle].q, 1e-6f);
}

// Checks the stretch first on a straight chain with known lengths, then through the whole solver
// on a humanoid with its own arm stretch.
TEST(HumanIK, StretchesTheLimbByAtMostOnePlusTheStretchWhenTheTargetIsOutOfReach)
{
    struct Case
    {
        float distance; // the limb is 2 long
        float factor;
    };
    // With a stretch of 0.05 the limb starts to lengthen before it is fully extended. The rows fit
    // 1 + 0.05 * t * t, with t going from 0 at distance 1.9 to 1 at 2.1. At 2.0, t is 0.5 and the
    // factor 1.0125; from 2.1 on it stays at 1.05.
    const Case cases[] = {{1.8f, 1.0f}, {1.9f, 1.0f}, {2.0f, 1.0125f}, {2.1f, 1.05f}, {3.0f, 1.05f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        IkChain chain({1, 0, 0, 0});
        StretchLimb(*chain.skeleton, 1, 2, 3, {c.distance, 0, 0, 0}, 0.05f, *chain.local, *chain.global);
        // Each bone is 1 long along X, so its local x offset after the call is the stretch factor
        // itself. Both bones get the same one.
        EXPECT_FLOAT_EQ(chain.local->m_X[2].t.x, c.factor);
        EXPECT_FLOAT_EQ(chain.local->m_X[3].t.x, c.factor);
    }

    test::TestHumanoid humanoid;
    humanoid.Retarget(HumanPose{});
    const LimbBones limb = GoalLimb(uint32_t(HumanGoalIndex::kRightHand));
    const SkeletonPose& global = humanoid.Global();
    const float4 top = PositionOf(global, humanoid.Node(limb.top));
    const float length = Length3(PositionOf(global, humanoid.Node(limb.middle)) - top) +
                         Length3(PositionOf(global, humanoid.Node(limb.end)) - PositionOf(global, humanoid.Node(limb.middle)));
    HumanPose pose;
    // Three limb lengths away is far beyond the stretch limit. Index 3 has to be the right-hand
    // goal, since the limb measured above is taken from that goal.
    pose.m_GoalArray[3].m_X.t = top + float4{3 * length, 0, 0, 0};
    pose.m_GoalArray[3].m_WeightT = 1;
    SolveHumanIK(humanoid.GetHuman(), pose, humanoid.Local(), humanoid.Global(), humanoid.Scratch());
    PoseLocalToGlobal(humanoid.GetSkeleton(), humanoid.Local(), humanoid.Global());
    // Measured from the top position stored before the solve. This works because the top joint
    // keeps its place while the limb turns and stretches.
    const float reach = Length3(PositionOf(humanoid.Global(), humanoid.Node(limb.end)) - top);
    EXPECT_NEAR(reach, (1 + humanoid.GetHuman().m_ArmStretch) * length, 1e-4f);
}

// The limb runs along X and bends toward +Y, while the hint lies toward +Z. A full turn is
// therefore 90 degrees about X, and the bend height decides how much of it is made.
TEST(HumanIK, TurnsTheBendTowardTheHintOnlyWhenTheLimbIsBentEnough)
{
    struct Case
    {
        float bend;
        bool turns;
        bool fully;
    };
    // A nearly straight limb has no dependable bend direction, so at 0.04 the hint is ignored. At
    // 0.15 it acts in part, and at 0.3 in full.
    const Case cases[] = {{0.04f, false, false}, {0.15f, true, false}, {0.3f, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bend " << c.bend);
        IkChain chain({1, c.bend, 0, 0});
        PullTowardHint(*chain.skeleton, 1, 2, 3, {1, 0, 1, 0}, *chain.local, *chain.global, 1.0f);
        PoseLocalToGlobal(*chain.skeleton, *chain.local, *chain.global);
        const float4 middle = PositionOf(*chain.global, 2);
        // The angle of the middle joint around the limb's axis: 0 means it still points to +Y, 90
        // that it points to the hint at +Z.
        const float angle = std::atan2(middle.z, middle.y) * kDegreesPerRadian;
        if (!c.turns)
            EXPECT_NEAR(angle, 0.0f, 1e-4f);
        else if (c.fully)
            EXPECT_NEAR(angle, 90.0f, 1e-3f);
        else
        {
            EXPECT_GT(angle, 1.0f);
            EXPECT_LT(angle, 89.0f);
        }
        // The turn is about the line from top to end. A point on that line doesn't move, so a hint
        // must not disturb a goal already reached.
        ExpectNearVector(PositionOf(*chain.global, 3), {2, 0, 0, 0}, 1e-5f); // the end stays
    }
}

// Runs the same look-at with and without a clamp and compares the head rotations. A target 90
// degrees off is left as it is by a clamp of 0.5 and pulled in by one of 0.9.
TEST(HumanIK, LeavesAFarOffTargetAndPullsACloseOneWhenTheLookAtIsClamped)
{
    struct Case
    {
        float clamp;
        bool sameAsUnclamped;
    };
    const Case cases[] = {{0.5f, true}, {0.9f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "clamp " << c.clamp);
        test::TestHumanoid unclamped;
        test::TestHumanoid clamped;
        unclamped.Retarget(HumanPose{});
        clamped.Retarget(HumanPose{});
        const Human& human = clamped.GetHuman();
        const SkeletonPose& setup = *human.m_SkeletonPose;
        const xform& head = clamped.Global().m_X[clamped.Node(HumanBone::kHead)];
        // The point midway between the eyes, taken from the setup pose and carried into global
        // space by the head. It is stored as a value before the solve, because head refers to the
        // pose that the solve changes.
        const float4 eye = head.t + RotateVector(head.q, 0.5f * (setup.m_X[clamped.Node(HumanBone::kLeftEye)].t +
                                                                  setup.m_X[clamped.Node(HumanBone::kRightEye)].t));
        HumanPose pose;
        pose.m_LookAtPosition = Vector3(eye) + float4{1, 0, 0, 0}; // 90 degrees off the look direction (+Z)
        pose.m_LookAtWeight = {0, 0, 1, 0};
        SolveHumanIK(unclamped.GetHuman(), pose, unclamped.Local(), unclamped.Global(), unclamped.Scratch());
        // The x lane holds the clamp. It was 0 for the first solve, so that one serves as the
        // unclamped reference.
        pose.m_LookAtWeight.x = c.clamp;
        SolveHumanIK(human, pose, clamped.Local(), clamped.Global(), clamped.Scratch());
        const int32_t node = clamped.Node(HumanBone::kHead);
        // The absolute value makes a quaternion and its negative count as equal. The result is 1
        // minus the cosine of half the angle between the rotations, so the limit of 1e-3 below
        // means a difference of about 5 degrees.
        const float difference = 1 - std::fabs(Dot(clamped.Global().m_X[node].q, unclamped.Global().m_X[node].q));
        if (c.sameAsUnclamped)
            EXPECT_LT(difference, 1e-6f);
        else
            EXPECT_GT(difference, 1e-3f);
    }
}

TEST(HumanIK, GivesTheTurnOntoTheTargetAndIdentityForUndefinedTurnsWhenLookingAt)
{
    const float s = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        float4 target;
        float weight;
        float4 turn;
    };
    // The first row fixes the convention: with +Y passed as the axis, the look direction is -Y. A
    // quarter turn about +Z takes -Y to +X, which gives (0, 0, s, s). Directly behind, no turning
    // axis is preferred, and at the eye there is no direction at all, so both give identity.
    const Case cases[] = {
        {"already looking", {0, -2, 0, 0}, 1, QuaternionIdentity()},
        {"a quarter turn", {2, 0, 0, 0}, 1, {0, 0, s, s}},
        {"a quarter turn at weight 0", {2, 0, 0, 0}, 0, QuaternionIdentity()},
        {"exactly behind", {0, 2, 0, 0}, 1, QuaternionIdentity()},
        {"at the eye", {0, 0, 0, 0}, 1, QuaternionIdentity()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float4 turn = LookAtDelta(xform{}, {}, QuaternionIdentity(), {0, 1, 0, 0}, c.target, c.weight);
        ExpectSameRotation(turn, c.turn);
    }
}

// Covers the two targets for which an eye has no defined turn, first with all look-at weights on
// and then with the eyes alone.
TEST(HumanIK, KeepsAnEyeAndStaysFiniteWhenTheTargetIsBehindItOrOnIt)
{
    for (bool behind : {true, false})
    {
        SCOPED_TRACE(behind ? "behind" : "on the eye");
        test::TestHumanoid humanoid;
        humanoid.Retarget(HumanPose{});
        const int32_t eye = humanoid.Node(HumanBone::kLeftEye);
        const float4 before = humanoid.Local().m_X[eye].q;
        const float4 position = PositionOf(humanoid.Global(), eye);
        HumanPose pose;
        // The eyes look along +Z, so one unit toward -Z is exactly behind this eye.
        pose.m_LookAtPosition = behind ? position - float4{0, 0, 1, 0} : position;
        pose.m_LookAtWeight = {1, 1, 1, 1};
        SolveHumanIK(humanoid.GetHuman(), pose, humanoid.Local(), humanoid.Global(), humanoid.Scratch());
        EXPECT_TRUE(IsFinite(humanoid.Local()));
        EXPECT_TRUE(IsFinite(humanoid.Global()));
        // Leaves just the eye weight. With the body and head at rest, any change in the eye's
        // local rotation would have to come from the eye step itself.
        pose.m_LookAtWeight = {0, 0, 0, 1};
        test::TestHumanoid eyesOnly;
        eyesOnly.Retarget(HumanPose{});
        SolveHumanIK(eyesOnly.GetHuman(), pose, eyesOnly.Local(), eyesOnly.Global(), eyesOnly.Scratch());
        // before was read from the other humanoid. It can be compared here because both were
        // retargeted from the same default pose.
        ExpectSameRotation(eyesOnly.Local().m_X[eye].q, before, 1e-6f);
    }
}

// Sets a rotation weight and no position weight, so the hand has to turn on the spot.
TEST(HumanIK, GivesTheEndBoneTheGoalRotationAndKeepsItInPlace)
{
    test::TestHumanoid humanoid;
    humanoid.Retarget(HumanPose{});
    const Human& human = humanoid.GetHuman();
    const uint32_t goal = uint32_t(HumanGoalIndex::kRightHand);
    const LimbBones limb = GoalLimb(goal);
    const int32_t end = humanoid.Node(limb.end);
    const float4 endBefore = PositionOf(humanoid.Global(), end);
    HumanPose pose;
    pose.m_GoalArray[goal].m_X.q = NormalizeQuaternion({0.3f, -0.2f, 0.5f, 0.8f});
    pose.m_GoalArray[goal].m_WeightR = 1;
    SolveHumanIK(human, pose, humanoid.Local(), humanoid.Global(), humanoid.Scratch());
    PoseLocalToGlobal(humanoid.GetSkeleton(), humanoid.Local(), humanoid.Global());
    // The goal rotation is given in the bone's axes frame and not as the raw node rotation, so the
    // solved global rotation is converted before the two are compared.
    ExpectSameRotation(BoneToAxesFrame(human, end, humanoid.Global().m_X[end].q), pose.m_GoalArray[goal].m_X.q, 1e-4f);
    ExpectNearVector(PositionOf(humanoid.Global(), end), endBefore, 1e-5f);
}

} // namespace HumanIKTestsDetail
