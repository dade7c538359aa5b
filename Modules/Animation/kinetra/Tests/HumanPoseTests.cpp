// Whole-pose arithmetic of human poses: blends, masks, mirroring and differences.
#include "Modules/Animation/kinetra/Human/HumanPose.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"

#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace HumanPoseTestsDetail
{
// Four lanes between -1 and 1, scaled to unit length. Braces evaluate the calls from left to
// right, so a seed gives the same rotation on each run.
float4 RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> lane(-1, 1);
    return NormalizeQuaternion({lane(random), lane(random), lane(random), lane(random)});
}

// Every value of the pose set to something distinct.
HumanPose FilledPose(uint32_t seed)
{
    // The same seed gives the same pose, and the tests use different seeds for poses that must
    // differ. The distribution's exact output depends on the standard library, so no test should
    // expect particular numbers.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    HumanPose pose;
    pose.m_RootX = {{value(random), value(random), value(random), 0}, RandomRotation(random), {1, 1, 1, 1}};
    pose.m_LookAtPosition = {value(random), value(random), value(random), 0};
    pose.m_LookAtWeight = {0.1f, 0.2f, 0.3f, 0.4f};
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = {{value(random), value(random), value(random), 0}, RandomRotation(random), {1, 1, 1, 1}};
        // Moves the range from -1..1 to 0..1, as a weight needs: -0.5 becomes 0.25.
        goal.m_WeightT = 0.5f + 0.5f * value(random);
        goal.m_WeightR = 0.5f + 0.5f * value(random);
        goal.m_HintT = {value(random), value(random), value(random), 0};
        goal.m_HintWeightT = 0.25f;
    }
    for (float& muscle : pose.m_DoFArray)
        muscle = value(random);
    for (float& finger : pose.m_LeftHandPose.m_DoFArray)
        finger = value(random);
    for (float& finger : pose.m_RightHandPose.m_DoFArray)
        finger = value(random);
    for (float4& translation : pose.m_TDoFArray)
        translation = {value(random), value(random), value(random), 0};
    return pose;
}

// Stricter than ==: 0.0f and -0.0f differ here, and equal NaN patterns match. It compares all the
// bytes of T, so it suits types without padding.
template <class T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

HumanPoseMask MaskOf(std::initializer_list<uint32_t> bits)
{
    HumanPoseMask mask;
    for (uint32_t bit : bits)
        mask.Set(bit, true);
    return mask;
}
} // namespace HumanPoseTestsDetail

using namespace HumanPoseTestsDetail;

// Two poses with the same rotations but opposite quaternion signs are blended half and half. The
// order is clear, accumulate each input, finish with the sum of the weights.
TEST(HumanPose, AccumulatesOppositeSignsOfOneRotationWhenWeightsAreEqual)
{
    HumanPose a = FilledPose(1);
    HumanPose b = a;
    b.m_RootX.q = -1.0f * a.m_RootX.q;
    for (HumanGoal& goal : b.m_GoalArray)
        goal.m_X.q = -1.0f * goal.m_X.q;
    HumanPose accumulator;
    ClearHumanPoseForBlend(accumulator);
    AccumulateHumanPose(accumulator, a, 0.5f);
    AccumulateHumanPose(accumulator, b, 0.5f);
    // Added up without aligning the signs, 0.5 * q and -0.5 * q would cancel to a zero quaternion.
    // A squared length near 1 shows that the second input was flipped first, and it is checked
    // before finishing normalises the rotation.
    EXPECT_GT(Dot(accumulator.m_RootX.q, accumulator.m_RootX.q), 0.99f);
    FinishHumanPoseBlend(accumulator, 1.0f);
    ExpectSameRotation(accumulator.m_RootX.q, a.m_RootX.q);
    for (uint32_t g = 0; g < kGoalCount; ++g)
        ExpectSameRotation(accumulator.m_GoalArray[g].m_X.q, a.m_GoalArray[g].m_X.q);
    EXPECT_NEAR(accumulator.m_DoFArray[7], a.m_DoFArray[7], 1e-6f);
}

// When the weights add up to less than 1, identity takes the rest: a sum of 0.25 leaves a share of
// 0.75. Sums of 1 or more leave none.
TEST(HumanPose, FillsTheMissingWeightWithIdentityWhenTheBlendFinishes)
{
    struct Case
    {
        float weightSum;
        float identityShare;
    };
    const Case cases[] = {{0.25f, 0.75f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {0.0f, 1.0f}};
    const HumanPose input = FilledPose(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "weight sum " << c.weightSum);
        HumanPose accumulator;
        ClearHumanPoseForBlend(accumulator);
        // With a sum of 0 nothing is accumulated, so the finish has to turn the cleared pose into
        // identity on its own.
        if (c.weightSum > 0)
            AccumulateHumanPose(accumulator, input, c.weightSum);
        FinishHumanPoseBlend(accumulator, c.weightSum);
        const float4 expected =
            NormalizeQuaternion(c.weightSum * input.m_RootX.q + float4{0, 0, 0, c.identityShare});
        ExpectSameRotation(accumulator.m_RootX.q, expected);
    }
}

// Interpolates under a mask with one bit from each group of parts, at weights inside, at and
// beyond the range from 0 to 1.
TEST(HumanPose, CopiesExactlyAtWeightOneAndLeavesThePoseAtWeightZeroWhenLerpedUnderAMask)
{
    const HumanPose start = FilledPose(3);
    const HumanPose other = FilledPose(4);
    const HumanPoseMask mask = MaskOf({kMaskRootBit, kMaskFirstMuscleBit + 5, kMaskFirstGoalBit + 2, kMaskLeftHandBit,
                                       kMaskFirstTranslationBit + 20});
    struct Case
    {
        float weight;
    };
    // -0.5 has to act like 0 and 2 like 1, so weights are clamped and the pose never extrapolates.
    for (const Case c : {Case{0.0f}, Case{-0.5f}, Case{1.0f}, Case{2.0f}, Case{0.5f}})
    {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight);
        HumanPose pose = start;
        LerpHumanPoseMasked(pose, other, mask, c.weight);
        if (c.weight <= 0)
        {
            // Compares the whole pose, because at weight 0 or below not one bit may change, not
            // even through renormalising a rotation.
            EXPECT_TRUE(SameBits(pose, start));
            continue;
        }
        if (c.weight >= 1)
        {
            // At weight 1 the values have to be copied and not computed, since start + 1 * (other
            // - start) can round to something else.
            EXPECT_TRUE(SameBits(pose.m_RootX, other.m_RootX));
            EXPECT_TRUE(SameBits(pose.m_GoalArray[2].m_X, other.m_GoalArray[2].m_X));
            EXPECT_TRUE(SameBits(pose.m_LeftHandPose.m_DoFArray, other.m_LeftHandPose.m_DoFArray));
            EXPECT_EQ(pose.m_DoFArray[5], other.m_DoFArray[5]);
            EXPECT_TRUE(SameBits(pose.m_TDoFArray[20], other.m_TDoFArray[20]));
        }
        else
        {
            EXPECT_FLOAT_EQ(pose.m_DoFArray[5], 0.5f * (start.m_DoFArray[5] + other.m_DoFArray[5]));
            ExpectNearVector(pose.m_RootX.t, 0.5f * (start.m_RootX.t + other.m_RootX.t));
        }
        // Parts outside the mask never move.
        EXPECT_EQ(pose.m_DoFArray[6], start.m_DoFArray[6]);
        // Each of these is the neighbour or counterpart of a masked part: goal 1 beside goal 2,
        // the right hand opposite the left. An index off by one would show here.
        EXPECT_TRUE(SameBits(pose.m_GoalArray[1].m_X, start.m_GoalArray[1].m_X));
        EXPECT_TRUE(SameBits(pose.m_RightHandPose.m_DoFArray, start.m_RightHandPose.m_DoFArray));
        EXPECT_TRUE(SameBits(pose.m_LookAtPosition, start.m_LookAtPosition));
    }
}

// Goal weights and the look-at have no mask bit of their own. They travel just with a full mask,
// so clearing a single muscle bit is enough to hold them back.
TEST(HumanPose, CopiesGoalWeightsAndLookAtOnlyWhenTheMaskIsFull)
{
    const HumanPose source = FilledPose(5);
    struct Case
    {
        const char* name;
        HumanPoseMask mask;
        bool whole;
    };
    HumanPoseMask allButOne = FullHumanPoseMask();
    allButOne.Set(kMaskFirstMuscleBit + 3, false);
    const Case cases[] = {{"full", FullHumanPoseMask(), true}, {"all but one muscle", allButOne, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanPose destination;
        // The destination starts from known values that differ from the source's random ones, so
        // equality afterwards means that the value was copied.
        InitHumanPose(destination);
        CopyHumanPoseMasked(destination, source, c.mask);
        // Compares two truth values: the weight has to match the source with the full mask and has
        // to differ from it otherwise.
        EXPECT_EQ(destination.m_GoalArray[0].m_WeightT == source.m_GoalArray[0].m_WeightT, c.whole);
        EXPECT_EQ(SameBits(destination.m_LookAtPosition, source.m_LookAtPosition), c.whole);
        EXPECT_EQ(SameBits(destination.m_LookAtWeight, source.m_LookAtWeight), c.whole);
        EXPECT_TRUE(SameBits(destination.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X));
        // Muscle 3 is the one whose bit was cleared, so it ends at 0. Muscle 4 beside it is copied
        // in both cases.
        EXPECT_EQ(destination.m_DoFArray[3], c.whole ? source.m_DoFArray[3] : 0.0f);
        EXPECT_EQ(destination.m_DoFArray[4], source.m_DoFArray[4]);
    }
}

// Pins down which bit stands for which part by copying with one bit at a time.
TEST(HumanPose, CopiesOnlyThePartOfEachMaskBitWhenCopiedUnderASingleBit)
{
    const HumanPose source = FilledPose(6);
    struct Case
    {
        uint32_t bit;
        const char* part;
    };
    // The rows take the ends of each group: bit 0 is the root, 1 to 55 the muscles, 56 to 59 the
    // goals, 60 and 61 the hands, and 62 to 82 the translations. Translation 20, for example, is
    // bit 62 + 20 = 82.
    const Case cases[] = {{0, "root"},          {1, "muscle 0"},  {55, "muscle 54"},     {56, "goal 0"},
                          {59, "goal 3"},       {60, "left hand"}, {61, "right hand"},    {62, "translation 0"},
                          {82, "translation 20"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        // Filled from another seed, so that a part which wasn't copied can't match the source by
        // chance.
        HumanPose pose = FilledPose(7);
        CopyHumanPoseMasked(pose, source, MaskOf({c.bit}));
        const xform identity;
        EXPECT_EQ(SameBits(pose.m_RootX, source.m_RootX), c.bit == 0);
        // Without the root bit, the root isn't left as it was: the copy sets it to identity. This
        // differs from the masked interpolation, which leaves the parts outside the mask alone.
        EXPECT_EQ(c.bit == 0 || SameBits(pose.m_RootX, identity), true);
        EXPECT_EQ(pose.m_DoFArray[0] == source.m_DoFArray[0], c.bit == 1);
        EXPECT_EQ(pose.m_DoFArray[54] == source.m_DoFArray[54], c.bit == 55);
        EXPECT_EQ(SameBits(pose.m_GoalArray[0].m_X, source.m_GoalArray[0].m_X), c.bit == 56);
        EXPECT_EQ(SameBits(pose.m_GoalArray[3].m_X, source.m_GoalArray[3].m_X), c.bit == 59);
        EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19] == source.m_LeftHandPose.m_DoFArray[19], c.bit == 60);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0] == source.m_RightHandPose.m_DoFArray[0], c.bit == 61);
        EXPECT_EQ(SameBits(pose.m_TDoFArray[0], source.m_TDoFArray[0]), c.bit == 62);
        EXPECT_EQ(SameBits(pose.m_TDoFArray[20], source.m_TDoFArray[20]), c.bit == 82);
    }
    // Bits 56 and 57 are goals 0 and 1, the left and the right foot.
    EXPECT_TRUE(MaskHasLeftFootGoal(MaskOf({56})));
    EXPECT_FALSE(MaskHasLeftFootGoal(MaskOf({57})));
    EXPECT_TRUE(MaskHasRightFootGoal(MaskOf({57})));
}

// Checks a few values after the first mirroring, since a function that did nothing would also
// return the start after two calls.
TEST(HumanPose, ReturnsTheStartingMusclesAndGoalsWhenMirroredTwice)
{
    const HumanPose start = FilledPose(8);
    HumanPose pose = start;
    MirrorHumanPose(pose);
    EXPECT_EQ(pose.m_DoFArray[21], start.m_DoFArray[29]); // legs exchanged
    EXPECT_EQ(pose.m_DoFArray[1], -start.m_DoFArray[1]);  // spine left-right flipped
    // The feet exchange goals, and the sideways coordinate changes sign: goal 0 takes the x of
    // goal 1, negated.
    EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, -start.m_GoalArray[1].m_X.t.x, 1e-6f);
    MirrorHumanPose(pose);
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], start.m_DoFArray[i]) << "muscle " << i;
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        SCOPED_TRACE(testing::Message() << "goal " << g);
        // A tolerance of 0 is possible because mirroring a translation is an exchange and a sign
        // change, and neither rounds.
        ExpectNearVector(pose.m_GoalArray[g].m_X.t, start.m_GoalArray[g].m_X.t, 0);
        ExpectSameRotation(pose.m_GoalArray[g].m_X.q, start.m_GoalArray[g].m_X.q);
    }
    for (uint32_t i = 0; i < kTranslationDoFCount; ++i)
        ExpectNearVector(pose.m_TDoFArray[i], start.m_TDoFArray[i], 0);
    EXPECT_TRUE(SameBits(pose.m_LeftHandPose.m_DoFArray, start.m_LeftHandPose.m_DoFArray));
}

TEST(HumanPose, GivesIdentityAndZeroValuesWhenSubtractedFromItself)
{
    const HumanPose pose = FilledPose(9);
    HumanPose difference = pose;
    // The destination is also the first operand, so the subtraction has to work in place, without
    // reading a value it has already overwritten.
    SubtractHumanPose(difference, difference, pose);
    const xform identity;
    ExpectNearVector(difference.m_RootX.t, identity.t, 1e-6f);
    ExpectSameRotation(difference.m_RootX.q, identity.q);
    for (const HumanGoal& goal : difference.m_GoalArray)
    {
        ExpectNearVector(goal.m_X.t, identity.t, 1e-6f);
        ExpectSameRotation(goal.m_X.q, identity.q);
    }
    for (float muscle : difference.m_DoFArray)
        EXPECT_EQ(muscle, 0.0f);
    // A finite value minus itself is exactly +0, so even the sign bit has to match.
    for (const float4& translation : difference.m_TDoFArray)
        EXPECT_TRUE(SameBits(translation, float4{}));
}

// Subtracting undoes adding: (base + delta) - base gives delta. Rotations don't commute, so the
// subtraction has to take the base off the same side on which the addition put it. Rounding in
// between is why this isn't compared bit by bit.
TEST(HumanPose, GivesBackTheDeltaWhenTheBaseIsSubtractedFromTheSum)
{
    const HumanPose base = FilledPose(10);
    const HumanPose delta = FilledPose(11);
    HumanPose sum;
    AddHumanPose(sum, base, delta);
    HumanPose back;
    SubtractHumanPose(back, sum, base);
    ExpectNearVector(back.m_RootX.t, delta.m_RootX.t);
    ExpectSameRotation(back.m_RootX.q, delta.m_RootX.q);
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        ExpectNearVector(back.m_GoalArray[g].m_X.t, delta.m_GoalArray[g].m_X.t);
        ExpectSameRotation(back.m_GoalArray[g].m_X.q, delta.m_GoalArray[g].m_X.q);
    }
    EXPECT_NEAR(back.m_DoFArray[30], delta.m_DoFArray[30], 1e-6f);
    EXPECT_NEAR(back.m_RightHandPose.m_DoFArray[4], delta.m_RightHandPose.m_DoFArray[4], 1e-6f);
}

// Scaling by 0.5 halves the muscles and moves the rotations toward identity. The second part then
// adds the unscaled delta under a full mask.
TEST(HumanPose, ScalesRotationsTowardIdentityAndAddsThemOnTopWhenBlendedAdditively)
{
    const HumanPose delta = FilledPose(12);
    HumanPose half;
    ScaleHumanPose(half, delta, 0.5f);
    EXPECT_FLOAT_EQ(half.m_DoFArray[0], 0.5f * delta.m_DoFArray[0]);
    ExpectSameRotation(half.m_RootX.q, WeightedQuaternion(delta.m_RootX.q, 0.5f));

    HumanPose pose = FilledPose(13);
    const HumanPose start = pose;
    AddHumanPoseMasked(pose, delta, FullHumanPoseMask(), 1.0f);
    // The order matters: the delta is multiplied on the right, so it acts in the frame of the
    // starting rotation.
    ExpectSameRotation(pose.m_RootX.q, QuaternionMultiply(start.m_RootX.q, delta.m_RootX.q));
    EXPECT_FLOAT_EQ(pose.m_DoFArray[9], start.m_DoFArray[9] + delta.m_DoFArray[9]);
    AddHumanPoseMasked(pose, delta, FullHumanPoseMask(), 0.0f);
    // The same value as before the second call, so adding at weight 0 leaves the earlier sum in
    // place.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[9], start.m_DoFArray[9] + delta.m_DoFArray[9]);
}

// A reset sets transforms to identity and muscles and look-at weights to zero, but it keeps the
// goals' weights and hints.
TEST(HumanPose, KeepsWeightsAndHintsWhenReset)
{
    HumanPose pose = FilledPose(14);
    const HumanPose start = pose;
    ResetHumanPose(pose);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, start.m_GoalArray[1].m_WeightT);
    EXPECT_TRUE(SameBits(pose.m_GoalArray[1].m_HintT, start.m_GoalArray[1].m_HintT));
    EXPECT_TRUE(SameBits(pose.m_GoalArray[1].m_X, xform{}));
    EXPECT_EQ(pose.m_DoFArray[10], 0.0f);
    EXPECT_TRUE(SameBits(pose.m_LookAtWeight, float4{}));

    // The first reset wiped the values, so the pose is restored before the masked variant is
    // tried.
    pose = start;
    // The mask names what to keep: muscle 10 survives, while muscle 11 and the root are reset.
    ResetHumanPoseOutsideMask(pose, MaskOf({kMaskFirstMuscleBit + 10}));
    EXPECT_EQ(pose.m_DoFArray[10], start.m_DoFArray[10]);
    EXPECT_EQ(pose.m_DoFArray[11], 0.0f);
    EXPECT_TRUE(SameBits(pose.m_RootX, xform{}));
}
