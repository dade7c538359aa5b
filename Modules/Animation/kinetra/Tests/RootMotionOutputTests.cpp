// Mixing root-motion records: weighted accumulation with sign alignment, normalisation by the weight
// sum, exact copies by blends of full weight, the masked groups and the velocity readers.
#include "Modules/Animation/kinetra/RootMotionOutput.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"

#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace RootMotionOutputTestsDetail
{
// Takes a rotation of any non-zero length and normalises it, so the records below can use simple
// numbers. The scale keeps the default of xform.
xform RecordX(float4 t, float4 q)
{
    xform x;
    x.t = t;
    x.q = NormalizeQuaternion(q);
    return x;
}

// Scales fields by the seed so that records differ and expected results can be worked out:
// gravityWeight is 0.5 for seed 1 and 1.5 for seed 3, motionWeightXZ 0.25 and 0.75. Some foot
// rotations ignore the seed. Init comes first so that whatever is not set here has a known value.
RootMotionOutput Record(float seed)
{
    RootMotionOutput record;
    InitRootMotionOutput(record);
    record.deltaTime = 0.1f * seed;
    record.deltaPosition = {seed, 2 * seed, -seed, 0};
    record.deltaRotation = NormalizeQuaternion({0.1f * seed, 0.2f, -0.1f, 1});
    record.gravityWeight = 0.5f * seed;
    record.leftFootX = RecordX({seed, 0, 1, 0}, {0.1f, 0, 0, 1});
    record.rightFootX = RecordX({-seed, 0, 1, 0}, {0, 0.1f * seed, 0, 1});
    record.leftFootDeltaX = RecordX({0, seed, 0, 0}, {0, 0, 0.2f, 1});
    record.rightFootDeltaX = RecordX({0, -seed, 0, 0}, {0.2f, 0, 0, 1});
    record.motionWeightXZ = 0.25f * seed;
    record.leftFootSpeedT = seed;
    record.leftFootSpeedQ = 2 * seed;
    record.rightFootSpeedT = 3 * seed;
    record.rightFootSpeedQ = 4 * seed;
    record.motionX = RecordX({0, 0, seed, 0}, {0, 1, 0, 1});
    return record;
}

// Compares bits, scale included, so a result that is merely close fails, and so does -0.0 against
// 0.0.
void ExpectSameX(const xform& actual, const xform& expected)
{
    EXPECT_EQ(0, std::memcmp(&actual, &expected, sizeof(xform)));
}

HumanPoseMask RootOnlyMask()
{
    HumanPoseMask mask;
    mask.Set(kMaskRootBit, true);
    return mask;
}
} // namespace RootMotionOutputTestsDetail
using namespace RootMotionOutputTestsDetail;

// Rotations treat the weight short of 1 as identity and positions treat it as zero, while the
// scalar weights are divided by the sum. For seeds 1 and 2, deltaPosition.x is 0.25 + 0.5 = 0.75,
// gravityWeight is 0.375 / 0.5 = 0.75 and motionWeightXZ is 0.1875 / 0.5 = 0.375.
TEST(RootMotionOutputTests, TwoQuarterWeightsNormalisedByHalfFillTheRestWithTheIdentity)
{
    const RootMotionOutput first = Record(1), second = Record(2);
    RootMotionOutput sum;
    // Accumulation adds to what is there, so the sum has to be cleared first; true includes the
    // human foot groups.
    ClearRootMotionOutput(sum, true);
    const HumanPoseMask mask = FullHumanPoseMask();
    AddWeightedRootMotionOutput(sum, first, true, mask, 0.25f);
    AddWeightedRootMotionOutput(sum, second, true, mask, 0.25f);
    const float weightSum = 0.5f;
    NormalizeRootMotionOutput(sum, true, mask, &weightSum);

    // The identity quaternion times the missing weight, 1 - 0.5.
    const float4 identityPart{0, 0, 0, 0.5f};
    ExpectSameRotation(sum.deltaRotation,
                       NormalizeQuaternion(0.25f * first.deltaRotation + 0.25f * second.deltaRotation + identityPart));
    ExpectNearVector(sum.deltaPosition, 0.25f * first.deltaPosition + 0.25f * second.deltaPosition);
    ExpectNearVector(sum.leftFootX.t, 0.25f * first.leftFootX.t + 0.25f * second.leftFootX.t);
    ExpectSameRotation(sum.rightFootDeltaX.q, NormalizeQuaternion(0.25f * first.rightFootDeltaX.q +
                                                                  0.25f * second.rightFootDeltaX.q + identityPart));
    EXPECT_FLOAT_EQ(sum.gravityWeight, (0.25f * 0.5f + 0.25f * 1.0f) / 0.5f);
    EXPECT_FLOAT_EQ(sum.motionWeightXZ, (0.25f * 0.25f + 0.25f * 0.5f) / 0.5f);
    EXPECT_EQ(sum.leftFootSpeedT, 2) << "speeds take the larger, unweighted";
    EXPECT_EQ(sum.rightFootSpeedQ, 8);
}

// A quaternion and its negative are the same rotation. The source is flipped to the accumulator's
// side before adding, so w becomes 1 + 1 = 2; a plain sum would cancel to zero. The accumulated
// value is not unit length until it is normalised.
TEST(RootMotionOutputTests, OppositeSignsOfOneRotationAddUp)
{
    RootMotionOutput accumulator, source;
    InitRootMotionOutput(accumulator);
    InitRootMotionOutput(source);
    source.deltaRotation = {0, 0, 0, -1};
    AddWeightedRootMotionOutput(accumulator, source, false, HumanPoseMask(), 1);
    EXPECT_EQ(accumulator.deltaRotation, (float4{0, 0, 0, 2}));
}

TEST(RootMotionOutputTests, BlendOfFullWeightCopiesExactly)
{
    // Weights of 1 and above must take the copying path, and NaN with them. NaN fails every
    // ordered comparison, so asking whether the weight is below 1 sends it to the copy, while
    // asking whether it is at least 1 would let it into the lerp and spoil the record.
    for (const float weight : {1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // Rebuilt for each weight because the blend writes into its first argument.
        RootMotionOutput a = Record(1);
        const RootMotionOutput b = Record(3);
        BlendRootMotionOutput(a, b, true, FullHumanPoseMask(), weight);
        // Exact equality is the point: a lerp at weight 1 could differ in the last bits.
        EXPECT_EQ(a.deltaPosition, b.deltaPosition) << weight;
        EXPECT_EQ(a.deltaRotation, b.deltaRotation) << weight;
        ExpectSameX(a.motionX, b.motionX);
        ExpectSameX(a.leftFootDeltaX, b.leftFootDeltaX);
        ExpectSameX(a.rightFootX, b.rightFootX);
        EXPECT_EQ(a.rightFootSpeedQ, b.rightFootSpeedQ);
        EXPECT_EQ(a.motionWeightXZ, b.motionWeightXZ);
        EXPECT_EQ(a.deltaTime, Record(1).deltaTime) << "the step's duration is the caller's";
    }
}

// Seeds 1 and 3 make the halfway values easy to follow: deltaPosition.x goes to 2 and
// motionWeightXZ to (0.25 + 0.75) / 2 = 0.5, but leftFootSpeedT becomes 3, the larger of the two,
// not 2.
TEST(RootMotionOutputTests, HalfBlendLerpsAndKeepsTheLargerSpeed)
{
    RootMotionOutput a = Record(1);
    const RootMotionOutput b = Record(3);
    // Kept because the blend overwrites a.
    const RootMotionOutput before = a;
    BlendRootMotionOutput(a, b, true, FullHumanPoseMask(), 0.5f);
    ExpectNearVector(a.deltaPosition, 0.5f * (before.deltaPosition + b.deltaPosition));
    ExpectSameRotation(a.deltaRotation, NormalizeQuaternion(0.5f * (before.deltaRotation + b.deltaRotation)));
    EXPECT_EQ(a.leftFootSpeedT, 3);
    EXPECT_FLOAT_EQ(a.motionWeightXZ, 0.5f);
}

// Every operation on a non-human record, or on a human one whose mask holds only the root, leaves
// the foot groups as they were; a non-human record keeps its XZ weight too.
TEST(RootMotionOutputTests, FootGroupsOutsideTheMaskOrOfANonHumanAreUntouched)
{
    struct Case
    {
        const char* name;
        bool human;
        HumanPoseMask mask;
    };
    // The first row has a full mask, so the human flag alone must protect the feet; in the second
    // the flag is set and the mask must do it.
    const Case cases[] = {{"non-human", false, FullHumanPoseMask()}, {"root-only mask", true, RootOnlyMask()}};
    for (const Case& c : cases)
    {
        const RootMotionOutput source = Record(2);
        const float weightSum = 1;
        // One record per operation, each starting from seed 1: copy, add with normalise, blend,
        // clear. The source has seed 2, so a foot field that came across would show, such as a
        // leftFootSpeedQ of 4 instead of 2.
        RootMotionOutput records[4] = {Record(1), Record(1), Record(1), Record(1)};
        CopyRootMotionOutput(records[0], source, c.human, c.mask);
        AddWeightedRootMotionOutput(records[1], source, c.human, c.mask, 0.5f);
        NormalizeRootMotionOutput(records[1], c.human, c.mask, &weightSum);
        BlendRootMotionOutput(records[2], source, c.human, c.mask, 0.5f);
        // Clearing takes no mask; passing false is what keeps the foot groups out.
        ClearRootMotionOutput(records[3], false);
        const RootMotionOutput original = Record(1);
        for (const RootMotionOutput& record : records)
        {
            SCOPED_TRACE(c.name);
            ExpectSameX(record.leftFootX, original.leftFootX);
            ExpectSameX(record.rightFootDeltaX, original.rightFootDeltaX);
            EXPECT_EQ(record.leftFootSpeedQ, original.leftFootSpeedQ);
            EXPECT_EQ(record.rightFootSpeedT, original.rightFootSpeedT);
        }
        if (!c.human)
        {
            EXPECT_EQ(records[0].motionWeightXZ, original.motionWeightXZ);
        }
        // Makes sure the test does not pass by nothing happening: the copy must still carry
        // deltaPosition.
        EXPECT_EQ(records[0].deltaPosition, source.deltaPosition) << c.name;
    }
}

// The record starts with a zero deltaTime, and both readers must return zero instead of dividing
// by it. Over 0.5 seconds, (1, 2, 3) gives (2, 4, 6), and the quarter turn about y gives (pi / 2)
// / 0.5 = pi.
TEST(RootMotionOutputTests, VelocitiesAreZeroForAZeroStepAndAQuarterTurnIsPiPerSecondOverHalfASecond)
{
    RootMotionOutput record;
    InitRootMotionOutput(record);
    record.deltaPosition = {1, 2, 3, 0};
    record.deltaRotation = {0, 0.70710677f, 0, 0.70710677f};
    EXPECT_EQ(GetAverageVelocity(record), float4());
    EXPECT_EQ(GetAverageAngularVelocity(record), float4());

    record.deltaTime = 0.5f;
    ExpectNearVector(GetAverageVelocity(record), {2, 4, 6, 0});
    ExpectNearVector(GetAverageAngularVelocity(record), {0, kHumanPi, 0, 0}, 1e-5f);
    record.deltaRotation = {0, -0.70710677f, 0, -0.70710677f};
    // The sign of w does not enter.
    ExpectNearVector(GetAverageAngularVelocity(record), {0, -kHumanPi, 0, 0}, 1e-5f);
}

TEST(RootMotionOutputTests, InitResetAndDeltaAccessors)
{
    RootMotionOutput record = Record(2);
    // Reset and Init lead to different states: gravityWeight is 1 after the first and 0 after the
    // second.
    ResetRootMotionOutput(record);
    EXPECT_EQ(record.gravityWeight, 1);
    EXPECT_EQ(record.motionWeightXZ, 0.5f);
    EXPECT_EQ(record.deltaRotation, QuaternionIdentity());
    EXPECT_EQ(record.leftFootSpeedT, 0);
    InitRootMotionOutput(record);
    EXPECT_EQ(record.gravityWeight, 0);
    xform step;
    step.t = {1, 0, 0, 0};
    // A half turn about y that is already unit length, so it can be compared exactly after the
    // round trip.
    step.q = {0, 1, 0, 0};
    SetDeltaX(record, step);
    EXPECT_EQ(GetDeltaX(record).t, step.t);
    EXPECT_EQ(GetDeltaRotation(record), step.q);
    EXPECT_EQ(GetDeltaX(record).s, (float4{1, 1, 1, 1}));
}
