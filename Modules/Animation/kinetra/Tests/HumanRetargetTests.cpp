// A human pose retargeted onto built humanoids: muscles, body root, twists, folds and goals.
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"

#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <random>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace HumanRetargetTestsDetail
{
// kinetra's bone, not the engine's avatar bone of the same name.
using kinetra::HumanBone;
// Muscles spread over a third of every range.
HumanPose RandomPose(uint32_t seed)
{
    // The engine's number sequence is fixed by the standard, but the way a distribution maps it to
    // floats is not. The muscle values can therefore differ between standard libraries, so tests
    // compare with the pose itself and not with literal results.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.35f, 0.35f);
    HumanPose pose;
    // Just the body muscles are filled. The root, goals, finger muscles and bone translations keep
    // the values a new HumanPose has, so a test that needs them sets them itself.
    for (float& muscle : pose.m_DoFArray)
        muscle = value(random);
    return pose;
}

TEST(HumanRetarget, ReproducesTheSetUpPoseUpToPreRotationsWhenEveryMuscleIsZero)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    HumanPose pose;
    InitHumanPose(pose);
    humanoid.Retarget(pose);
    const SkeletonPose& setup = *human.m_SkeletonPose;
    const SkeletonPose& local = humanoid.Local();
    const int32_t hips = humanoid.Node(HumanBone::kHips);
    // Counting starts at 1 because bone 0 is the hips. They have no human parent and are placed
    // from the body root, so they are checked on their own after the loop.
    for (uint32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        SCOPED_TRACE(HumanBoneName(bone));
        const int32_t node = humanoid.Node(static_cast<HumanBone>(bone));
        // With a tolerance of 0 the translation has to come through unchanged: muscles turn bones
        // and must not move them in their parent's frame.
        ExpectNearVector(local.m_X[node].t, setup.m_X[node].t, 0);
        // The T pose is the zero-muscle pose but for the template's pre-rotation of the bone, taken
        // in the parent's frame (the T pose's globals are identity rotations).
        const float4 pre = NormalizeQuaternion(HumanBoneAxesTemplate(bone).preRotation);
        // The pre-rotation stands on the left, so it acts after the set-up rotation and in the
        // parent's frame. Quaternion products do not commute, and swapping the two would apply it
        // in the bone's own frame.
        ExpectSameRotation(local.m_X[node].q, QuaternionMultiply(pre, setup.m_X[node].q));
    }
    // The hips sit relative to the body root, which the identity root put at the origin, unturned.
    ExpectSameRotation(local.m_X[hips].q, QuaternionIdentity());
    ExpectNearVector(HumanMassCentre(human, humanoid.Global()), float4{}, 1e-5f);
}

TEST(HumanRetarget, PutsTheCentreOfMassAndBodyOrientationOnTheRootWhenRetargeted)
{
    struct Case
    {
        xform root;
        xform animatorRoot;
    };
    // The cases build up: first a root that is only moved, then one that is also turned, then one
    // under an animator root that is itself moved and given a quarter turn about y.
    const Case cases[] = {
        {{{0, 1, 0, 0}, QuaternionIdentity(), {1, 1, 1, 1}}, xform{}},
        {{{0.2f, 0.9f, -0.3f, 0}, NormalizeQuaternion({0.1f, 0.4f, -0.05f, 0.9f}), {1, 1, 1, 1}}, xform{}},
        {{{-0.1f, 1.1f, 0.4f, 0}, NormalizeQuaternion({-0.2f, 0.1f, 0.3f, 0.9f}), {1, 1, 1, 1}},
         {{1, 0, 2, 0}, NormalizeQuaternion({0, 0.7f, 0, 0.7f}), {1, 1, 1, 1}}},
    };
    for (uint32_t seed = 0; seed < 3; ++seed)
    {
        const Case& c = cases[seed];
        SCOPED_TRACE(testing::Message() << "case " << seed);
        test::TestHumanoid humanoid;
        const Human& human = humanoid.GetHuman();
        HumanPose pose = RandomPose(seed + 20);
        pose.m_RootX = c.root;
        HumanPose work;
        // Called directly, not through the Retarget helper, because the animator root has to be
        // passed in.
        HumanPoseToSkeleton(human, pose, nullptr, c.animatorRoot, work, humanoid.Local(), humanoid.Global());
        // The globals are rebuilt from the locals, so the two checks below judge the local pose
        // that was written and not whatever the retargeting left in the global buffer.
        PoseLocalToGlobal(humanoid.GetSkeleton(), humanoid.Local(), humanoid.Global());
        xform scaledRoot = c.root;
        // A human pose keeps its root translation in units of the human's scale. Only that part is
        // multiplied: a root height of 0.9 on a human of scale 1.1 becomes 0.99, while the
        // animator root's (1, 0, 2) is used as it stands.
        scaledRoot.t = human.m_Scale * scaledRoot.t;
        const xform expected = XformCompose(c.animatorRoot, scaledRoot);
        ExpectNearVector(HumanMassCentre(human, humanoid.Global()), expected.t, 1e-4f);
        ExpectSameRotation(HumanBodyOrientation(human, humanoid.Global()), expected.q, 1e-4f);
    }
}

TEST(HumanRetarget, HandsTheUpperArmTwistToTheForearmByTheArmTwistFactor)
{
    // The factor is the share of the twist that the upper arm keeps: 1 keeps it all, 0 hands all
    // of it to the forearm, and 0.5 splits it evenly.
    for (float factor : {1.0f, 0.0f, 0.5f})
    {
        SCOPED_TRACE(testing::Message() << "arm twist " << factor);
        test::TestHumanoid humanoid;
        Human& human = humanoid.GetHuman();
        human.m_ArmTwist = factor;
        human.m_ForeArmTwist = 1; // the forearm keeps its own twist
        HumanPose pose = RandomPose(31);
        // Set by hand because the random value could fall close to zero, and then there would be
        // no twist to hand over and the factors could not be told apart.
        pose.m_DoFArray[41] = 0.6f; // Left Arm Twist In-Out
        humanoid.Retarget(pose);
        const Skeleton& skeleton = humanoid.GetSkeleton();
        const int32_t upper = humanoid.Node(HumanBone::kLeftUpperArm);
        const int32_t lower = humanoid.Node(HumanBone::kLeftLowerArm);
        // These values are read first because DistributeLimbTwists edits the local pose in place.
        const float4 upperBefore = RotationToMuscles(skeleton, humanoid.Local(), upper);
        const xform lowerBefore = humanoid.Local().m_X[lower];
        const float4 lowerGlobalBefore = humanoid.Global().m_X[lower].q;

        DistributeLimbTwists(human, humanoid.Local(), humanoid.Scratch());
        const float4 upperAfter = RotationToMuscles(skeleton, humanoid.Local(), upper);
        // Twist is the x component. Only x is scaled by the factor; the swing in y and z has to
        // survive, or the elbow would move.
        EXPECT_NEAR(upperAfter.x, factor * upperBefore.x, 1e-4f);
        EXPECT_NEAR(upperAfter.y, upperBefore.y, 1e-4f);
        EXPECT_NEAR(upperAfter.z, upperBefore.z, 1e-4f);
        // Only a factor of 1 leaves the forearm's local rotation alone. With a smaller one it
        // takes up the twist that the upper arm gave away, so its local rotation is expected to
        // change.
        if (factor == 1.0f)
            ExpectSameRotation(humanoid.Local().m_X[lower].q, lowerBefore.q, 1e-5f);
        // The globals still describe the pose before the hand-over and must be rebuilt. The
        // forearm's global rotation then has to match the old one, because what the upper arm lost
        // was added below it.
        PoseLocalToGlobal(skeleton, humanoid.Local(), humanoid.Global());
        ExpectSameRotation(humanoid.Global().m_X[lower].q, lowerGlobalBefore, 1e-5f);
    }
}

TEST(HumanRetarget, FoldsTheMusclesOfMissingBonesIntoTheirNeighbours)
{
    // The muscle at index from belongs to the missing bone, and factor is the share of its value
    // that is added to the muscle at index to.
    struct Case
    {
        const char* name;
        test::HumanoidOptions options;
        uint32_t from;
        uint32_t to;
        float factor;
    };
    // The receiving neighbour lies on either side: neck and shoulder muscles go outwards to the
    // head and arm, upper chest and chest muscles go inwards to the chest and spine.
    const Case cases[] = {
        {"neck nod to head", {.neck = false}, 9, 12, 1.0f},
        {"neck turn to head", {.neck = false}, 11, 14, 1.0f},
        {"upper chest to chest", {.upperChest = false}, 7, 4, 0.5f},
        {"chest to spine", {.chest = false}, 5, 2, 1.0f},
        {"shoulder down-up to arm", {.shoulders = false}, 37, 39, 0.15f},
        {"shoulder front-back to arm", {.shoulders = false}, 47, 49, 0.28125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::TestHumanoid humanoid(c.options);
        HumanPose pose = RandomPose(40);
        // Folding works in place, so the sums need a copy of the values from before.
        const HumanPose start = pose;
        FoldMissingBoneMuscles(humanoid.GetHuman(), pose);
        // The source has to end at exactly zero, so that its value is not counted a second time.
        EXPECT_EQ(pose.m_DoFArray[c.from], 0.0f);
        // The share is added to what the neighbour already has and does not replace it. With a
        // factor of 0.5, a source of 0.2 and a target of 0.1, the result is 0.1 + 0.5 x 0.2 = 0.2.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[c.to], start.m_DoFArray[c.to] + c.factor * start.m_DoFArray[c.from]);
    }
    // The whole humanoid keeps every value.
    test::TestHumanoid whole;
    HumanPose pose = RandomPose(41);
    const HumanPose start = pose;
    FoldMissingBoneMuscles(whole.GetHuman(), pose);
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], start.m_DoFArray[i]);
}

TEST(HumanRetarget, TurnsTheHeadByTheNeckMusclesWhenTheNeckIsMissing)
{
    test::TestHumanoid noNeck({.neck = false});
    HumanPose pose;
    pose.m_DoFArray[9] = 0.4f;  // Neck Nod Down-Up
    pose.m_DoFArray[12] = 0.1f; // Head Nod Down-Up
    // The fold is not called here, so this checks that retargeting does it on its own. The neck
    // nod passes on with factor 1, which gives the head 0.1 + 0.4 = 0.5.
    noNeck.Retarget(pose);
    const Skeleton& skeleton = noNeck.GetSkeleton();
    const float4 head = RotationToMuscles(skeleton, noNeck.Local(), noNeck.Node(HumanBone::kHead));
    EXPECT_NEAR(head.z, 0.5f, 1e-4f);
}

TEST(HumanRetarget, RaisesFootGoalsByTheFootHeightAlongTheGoalFrame)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    const float s = std::sqrt(0.5f);
    struct Case
    {
        float4 rotation;
        float4 offset; // per unit of foot height
    };
    // The offset is the goal frame's negative x axis seen from outside. Unturned it is (-1, 0, 0);
    // a quarter turn of -90 degrees about z carries it to (0, 1, 0), and one of +90 degrees about
    // y to (0, 0, 1).
    const Case cases[] = {{QuaternionIdentity(), {-1, 0, 0, 0}}, {{0, 0, -s, s}, {0, 1, 0, 0}}, {{0, s, 0, s}, {0, 0, 1, 0}}};
    const float height = test::TPosePosition(HumanBone::kLeftFoot).y;
    for (const Case& c : cases)
    {
        HumanPose pose;
        pose.m_GoalArray[0].m_X = {{0.1f, 0, 0.2f, 0}, c.rotation, {1, 1, 1, 1}};
        pose.m_GoalArray[2].m_X = {{-0.5f, 1, 0, 0}, c.rotation, {1, 1, 1, 1}};
        HumanPose work;
        HumanPoseToSkeleton(human, pose, nullptr, xform{}, work, humanoid.Local(), humanoid.Global());
        // The goal position is scaled by the human's scale, but the foot height is not, since it
        // is already a length of this skeleton.
        ExpectNearVector(work.m_GoalArray[0].m_X.t, human.m_Scale * float4{0.1f, 0, 0.2f, 0} + height * c.offset);
        ExpectNearVector(work.m_GoalArray[2].m_X.t, human.m_Scale * float4{-0.5f, 1, 0, 0}); // hands stay
    }
}

TEST(HumanRetarget, TakesTheGoalsAndLaterTheMusclesFromTheGoalPoseWhenGiven)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    const HumanPose pose = RandomPose(50);
    HumanPose goals = RandomPose(51);
    goals.m_GoalArray[3].m_X.t = {0.3f, 0.2f, 0.1f, 0};
    HumanPose work;
    HumanPoseToSkeleton(human, pose, &goals, xform{}, work, humanoid.Local(), humanoid.Global());
    // The animator root is the identity and this goal gets no foot height, so the scale is all
    // that separates input from output.
    ExpectNearVector(work.m_GoalArray[3].m_X.t, human.m_Scale * goals.m_GoalArray[3].m_X.t);
    EXPECT_EQ(work.m_DoFArray[20], goals.m_DoFArray[20]);
    // The hips were placed from the first pose's muscles, the limbs follow the goal pose's.
    test::TestHumanoid reference;
    // The reference is retargeted from the goal pose alone. Its hips may stand elsewhere, but the
    // arm's local rotation depends on the muscles and not on the hips, so the two can be compared.
    reference.Retarget(goals);
    const int32_t arm = humanoid.Node(HumanBone::kLeftUpperArm);
    ExpectSameRotation(humanoid.Local().m_X[arm].q, reference.Local().m_X[arm].q);
}

TEST(HumanRetarget, OffsetsABoneInItsParentsAxesFrameWhenTranslationsAreOn)
{
    test::TestHumanoid humanoid;
    Human& human = humanoid.GetHuman();
    // InitHuman leaves translations off, so the test has to switch them on.
    human.m_HasTDoF = true;
    HumanPose pose;
    pose.m_TDoFArray[15] = {0, 0.05f, 0, 0}; // the left lower arm, in the upper arm's frame
    humanoid.Retarget(pose);
    const Skeleton& skeleton = humanoid.GetSkeleton();
    const int32_t upper = humanoid.Node(HumanBone::kLeftUpperArm);
    const int32_t lower = humanoid.Node(HumanBone::kLeftLowerArm);
    const Axes& upperAxes = skeleton.m_AxesArray[skeleton.m_Node[upper].m_AxesId];
    const float4 moved = humanoid.Local().m_X[lower].t;
    const float4 expected =
        human.m_SkeletonPose->m_X[lower].t + RotateVector(upperAxes.m_PostQ, human.m_Scale * pose.m_TDoFArray[15]);
    ExpectNearVector(moved, expected);
}

TEST(HumanRetarget, TurnsFingersOnlyOfTheHandsTheHumanHas)
{
    test::TestHumanoid humanoid({.fingers = true});
    Human& human = humanoid.GetHuman();
    // Only the flag is cleared. The right hand's record stays in place and is still read below, so
    // it is the flag that decides whether the fingers turn.
    human.m_HasRightHand = false;
    HumanPose pose;
    pose.m_LeftHandPose.m_DoFArray[4] = 0.8f;  // index 1 stretched
    pose.m_RightHandPose.m_DoFArray[4] = 0.8f;
    humanoid.Retarget(pose);
    // Muscles and bones of a hand are numbered differently: finger muscle 4 drives the z component
    // of hand bone 3.
    const int32_t leftIndex = human.m_LeftHand->m_HandBoneIndex[3];
    const int32_t rightIndex = human.m_RightHand->m_HandBoneIndex[3];
    const float4 left = RotationToMuscles(humanoid.GetSkeleton(), humanoid.Local(), leftIndex);
    EXPECT_NEAR(left.z, 0.8f, 1e-4f);
    // The right finger was given the same muscle value, so staying at its set-up rotation shows
    // that the value was ignored.
    ExpectSameRotation(humanoid.Local().m_X[rightIndex].q, human.m_SkeletonPose->m_X[rightIndex].q);
}

TEST(HumanRetarget, HintsAtTheElbowAndBehindTheKnee)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    humanoid.Retarget(RandomPose(60));
    const SkeletonPose& global = humanoid.Global();
    // Goal 2 is the left hand, and its hint is the elbow's position itself, hence the zero
    // tolerance.
    ExpectNearVector(GoalHintPosition(human, global, 2), global.m_X[humanoid.Node(HumanBone::kLeftLowerArm)].t, 0);
    const int32_t foot = humanoid.Node(HumanBone::kLeftFoot);
    // The direction comes from the foot's axes frame and not from the shin, so the hint turns with
    // the foot. For a scale of 1 it lies 0.25 from the knee against that frame's y axis.
    const float4 y = RotateVector(BoneToAxesFrame(human, foot, global.m_X[foot].q), {0, 1, 0, 0});
    ExpectNearVector(GoalHintPosition(human, global, 0),
                     global.m_X[humanoid.Node(HumanBone::kLeftLowerLeg)].t - 0.25f * human.m_Scale * y);
}

} // namespace HumanRetargetTestsDetail
