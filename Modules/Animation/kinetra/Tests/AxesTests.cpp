// Muscle values to bone rotations and back, axis alignment and the set-up of bone axes.
#include "Modules/Animation/kinetra/Human/Axes.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kinetra;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace AxesTestsDetail
{
float4 AxesTurn(float degrees, int axis)
{
    const float half = degrees * 0.017453292f * 0.5f;
    float4 q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

float AxisLane(const float4& v, int lane)
{
    return lane == 0 ? v.x : lane == 1 ? v.y : v.z;
}

// Limits -40 to 60 degrees on every axis, identity frames.
Axes LimitedAxes(AxesType type)
{
    Axes axes;
    // Limits are held in radians, so -40 degrees is stored as about -0.698. The two sides differ
    // on purpose: a conversion that scaled by the wrong side would give another angle.
    axes.m_Limit.m_Min = {-40 * kRadiansPerDegree, -40 * kRadiansPerDegree, -40 * kRadiansPerDegree, 0};
    axes.m_Limit.m_Max = {60 * kRadiansPerDegree, 60 * kRadiansPerDegree, 60 * kRadiansPerDegree, 0};
    axes.m_Type = static_cast<uint32_t>(type);
    return axes;
}
} // namespace AxesTestsDetail

using namespace AxesTestsDetail;

TEST(Axes, ScalesMusclesByTheLimitOfTheirSideWhenConvertedBothWays)
{
    struct Case
    {
        int lane;
        float muscle;
        float degrees;
    };
    // A negative muscle scales with the minimum and a positive one with the maximum: -1 gives -40
    // degrees, 0.5 gives 0.5 * 60 = 30. Muscle 0 is the zero angle, not the middle of the range,
    // which would be 10 degrees.
    const Case cases[] = {{0, -1.0f, -40}, {1, -1.0f, -40}, {2, -1.0f, -40}, {0, 0.5f, 30},
                          {1, 0.5f, 30},   {2, 0.5f, 30},   {2, 1.0f, 60},   {2, 0.0f, 0}};
    const Axes axes = LimitedAxes(AxesType::kSwingAfterRoll);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " muscle " << c.muscle);
        float4 muscles;
        (c.lane == 0 ? muscles.x : c.lane == 1 ? muscles.y : muscles.z) = c.muscle;
        const float4 rotation = AxesMusclesToRotation(axes, muscles);
        ExpectSameRotation(rotation, AxesTurn(c.degrees, c.lane));
        // The way back has to divide by the same side's limit: 30 degrees over 60 gives 0.5 again.
        const float4 back = AxesRotationToMuscles(axes, rotation);
        EXPECT_NEAR(AxisLane(back, c.lane), c.muscle, 1e-5f);
    }
}

TEST(Axes, ForcesASideToZeroAndPassesAnglesThroughWhenLimitsSaySo)
{
    Axes axes = LimitedAxes(AxesType::kSwingAfterRoll);
    axes.m_Limit.m_Min.z = 0;             // no bend below zero
    axes.m_Limit.m_Max.y = -1;            // no limit above zero: radians pass through
    axes.m_Sgn = {1, 1, -1, 1};
    // The minimum of 0 swallows the negative side: -0.7 times 0 is no turn at all.
    ExpectSameRotation(AxesMusclesToRotation(axes, {0, 0, -0.7f, 0}), QuaternionIdentity());
    // With a negative maximum the value is taken as radians, so 0.5 becomes about 28.6 degrees
    // instead of 0.5 * 60 = 30.
    ExpectSameRotation(AxesMusclesToRotation(axes, {0, 0.5f, 0, 0}), AxesTurn(0.5f * kDegreesPerRadian, 1));
    ExpectSameRotation(AxesMusclesToRotation(axes, {0, 0, 0.5f, 0}), AxesTurn(-30, 2)); // the sign turns it
}

TEST(Axes, ReadsMusclesAsEulerAnglesWhenTheAxesHaveTheNewSkeletonDefaults)
{
    // A positive minimum and a negative maximum leave both sides without a limit, so each muscle
    // value is an angle in radians in both directions.
    const Axes defaults; // minimum 1, maximum -1, type 3
    const float4 angles{0.3f, -0.2f, 0.5f, 0};
    // The expected product is z times (y times x). Quaternion products don't commute, so with
    // three nonzero angles this fixes the order of the axes as well as the angles.
    const float4 expected =
        QuaternionMultiply(AxesTurn(0.5f * kDegreesPerRadian, 2),
                           QuaternionMultiply(AxesTurn(-0.2f * kDegreesPerRadian, 1), AxesTurn(0.3f * kDegreesPerRadian, 0)));
    const float4 rotation = AxesMusclesToRotation(defaults, angles);
    ExpectSameRotation(rotation, expected);
    const float4 back = AxesRotationToMuscles(defaults, rotation);
    EXPECT_NEAR(back.x, angles.x, 1e-5f);
    EXPECT_NEAR(back.y, angles.y, 1e-5f);
    EXPECT_NEAR(back.z, angles.z, 1e-5f);
}

TEST(Axes, GivesPreTimesConjugatePostWhenEveryMuscleIsZero)
{
    // With no swing and no roll the middle rotation is the identity, so the order in which a type
    // applies them can't matter. The bare value 0 checks that this also holds for a type other
    // than the two named ones.
    for (AxesType type : {AxesType::kSwingAfterRoll, AxesType::kRollAfterSwing, static_cast<AxesType>(0)})
    {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<uint32_t>(type));
        Axes axes = LimitedAxes(type);
        // The two frames differ and neither is the identity, so a swapped product or a missing
        // conjugate would show in the result.
        axes.m_PreQ = NormalizeQuaternion({0.2f, -0.4f, 0.1f, 0.9f});
        axes.m_PostQ = NormalizeQuaternion({-0.3f, 0.1f, 0.5f, 0.7f});
        ExpectSameRotation(AxesMusclesToRotation(axes, {}), QuaternionMultiply(axes.m_PreQ, Conjugate(axes.m_PostQ)));
    }
}

TEST(Axes, StaysFiniteWhenTheAxisSpaceRotationHasNoRealPart)
{
    const Axes axes = LimitedAxes(AxesType::kSwingAfterRoll);
    // These are half turns, with w = 0. The frames are the identity, so the real part is still 0
    // in axis space, where a division by it would give infinity or NaN. The check asks for finite
    // muscles and for no particular value.
    for (const float4& rotation : {float4{1, 0, 0, 0}, float4{0, 1, 0, 0}, float4{0, 0, -1, 0}})
    {
        const float4 muscles = AxesRotationToMuscles(axes, rotation);
        EXPECT_TRUE(std::isfinite(muscles.x) && std::isfinite(muscles.y) && std::isfinite(muscles.z));
    }
}

TEST(Axes, ReturnsTheMusclesItWasGivenWhenRoundTrippedOnEveryBodyBone)
{
    test::TestHumanoid humanoid;
    const Skeleton& skeleton = humanoid.GetSkeleton();
    SkeletonPose& pose = humanoid.Local();
    // The fixed seed gives the same samples on each run, so a failure can be repeated from the
    // bone and sample in the trace.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(-1, 1);
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = humanoid.Node(static_cast<kinetra::HumanBone>(bone));
        // The id is used as an index without a check, so the test relies on each body bone of the
        // test humanoid having axes.
        const Axes& axes = skeleton.m_AxesArray[static_cast<uint32_t>(skeleton.m_Node[node].m_AxesId)];
        for (int sample = 0; sample < 50; ++sample)
        {
            float4 muscles;
            for (int lane = 0; lane < 3; ++lane)
            {
                // A side limited to 0 maps all its muscles to the same angle, so the value
                // couldn't be read back. A lane takes part only if both its sides have room; the
                // others stay at 0 and must come back as 0.
                const bool limited = AxisLane(axes.m_Limit.m_Min, lane) < 0 && AxisLane(axes.m_Limit.m_Max, lane) > 0;
                (lane == 0 ? muscles.x : lane == 1 ? muscles.y : muscles.z) = limited ? value(random) : 0.0f;
            }
            // The rotation travels through the pose: this call writes it for the node and the next
            // one reads it from there.
            MusclesToRotation(skeleton, pose, muscles, node);
            const float4 back = RotationToMuscles(skeleton, pose, node);
            SCOPED_TRACE(testing::Message() << HumanBoneName(bone) << " sample " << sample);
            EXPECT_NEAR(back.x, muscles.x, 1e-4f);
            EXPECT_NEAR(back.y, muscles.y, 1e-4f);
            EXPECT_NEAR(back.z, muscles.z, 1e-4f);
        }
    }
}

TEST(Axes, KeepsTheDefaultFrameAndTheFactorAsLengthWhenTheChildSitsOnTheBone)
{
    memory::HeapAllocator allocator(kMemTest);
    Skeleton* skeleton = BuildSkeleton(2, 2, allocator);
    skeleton->m_Node[0].m_AxesId = 0;
    skeleton->m_Node[1] = {0, 1};
    SkeletonPose* pose = BuildSkeletonPose(*skeleton, allocator);
    // Both nodes are at the same point, so there is no direction from which to take a main axis.
    pose->m_X[0].t = {0, 1, 0, 0};
    pose->m_X[1].t = {0, 1, 0, 0};
    const BoneAxesTemplate axesTemplate{{0, 0, 0, 1}, {0, 0, 1, 0},  {-10, -20, -30, 0},
                                        {10, 20, 30, 0}, {1, 1, 1, 0}, 1, AxesCode::kTowardChild};
    SetupBoneAxes(*skeleton, *pose, axesTemplate, 1, 0, 1, -0.5f);
    const Axes& axes = skeleton->m_AxesArray[1];
    // The factor -0.5 stands in for the missing distance and loses its sign, since a length is
    // positive.
    EXPECT_FLOAT_EQ(axes.m_Length, 0.5f);
    ExpectSameRotation(axes.m_PostQ, QuaternionIdentity());
    ExpectSameRotation(axes.m_PreQ, QuaternionIdentity());
    // The template gives its limits in degrees and the axes hold radians: 30 becomes about 0.5236.
    EXPECT_NEAR(axes.m_Limit.m_Max.z, 30 * kRadiansPerDegree, 1e-7f);

    // A child one unit along +Y makes +Y the main axis; the other side mirrors the signs.
    pose->m_X[0].t = {0, 0, 0, 0};
    // The nodes are now one unit apart, so the length is the distance 1 times the factor's size 1.
    // The side argument changes from 1 to 0, which turns the template's x and z signs from 1 to
    // -1.
    SetupBoneAxes(*skeleton, *pose, axesTemplate, 1, 0, 0, -1.0f);
    // Turning X by the post rotation gives the main axis in the bone's own space, which is why y
    // is the lane to check.
    const float4 mainAxis = RotateVector(skeleton->m_AxesArray[1].m_PostQ, {1, 0, 0, 0});
    EXPECT_NEAR(mainAxis.y, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(skeleton->m_AxesArray[1].m_Length, 1.0f);
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Sgn.x, -1.0f);
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Sgn.z, -1.0f);
    // The EXPECT checks above don't leave the test on failure, so both objects are given back
    // before their local allocator goes out of scope.
    ReleaseSkeletonPose(pose, allocator);
    ReleaseSkeleton(skeleton, allocator);
}

TEST(Axes, SwingsOnlyTheMainAxisWhenAligned)
{
    test::TestHumanoid humanoid;
    const Human& human = humanoid.GetHuman();
    const Skeleton& skeleton = humanoid.GetSkeleton();
    const int32_t node = humanoid.Node(kinetra::HumanBone::kLeftUpperArm);
    const float4 reference = NormalizeQuaternion({0.1f, 0.3f, -0.2f, 0.9f});
    float4 rotation = NormalizeQuaternion({-0.4f, 0.1f, 0.2f, 0.8f});
    // The aligned rotation is both returned and written into the argument, so the checks below can
    // go on with it.
    const float4 aligned = AlignBoneAxis(skeleton, reference, rotation, node, QuaternionIdentity());
    EXPECT_EQ(aligned, rotation);
    const float4 x{1, 0, 0, 0};
    // Only the X axis of the two axis frames is compared. The roll about X may still differ from
    // the reference, so comparing whole rotations would be wrong here.
    const float4 wanted = RotateVector(BoneToAxesFrame(human, node, reference), x);
    const float4 got = RotateVector(BoneToAxesFrame(human, node, rotation), x);
    EXPECT_NEAR(got.x, wanted.x, 1e-5f);
    EXPECT_NEAR(got.y, wanted.y, 1e-5f);
    EXPECT_NEAR(got.z, wanted.z, 1e-5f);
    // Going into the axes frame and back must give the same bone rotation, whatever the bone's pre
    // and post rotations are.
    ExpectSameRotation(AxesFrameToBone(human, node, BoneToAxesFrame(human, node, rotation)), rotation);

    float4 untouched = rotation;
    // The fallback differs from both the identity and the input, so the check shows which of them
    // came back. Without axes the rotation argument must stay as it was.
    const float4 fallback{0, 0, 1, 0};
    EXPECT_EQ(AlignBoneAxis(skeleton, reference, untouched, 0, fallback), fallback); // the root has no axes
    EXPECT_EQ(untouched, rotation);
}
