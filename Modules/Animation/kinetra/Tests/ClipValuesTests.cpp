// Sampled curves to typed values: Euler orders, quaternion normalisation, ints and references,
// defaults, start, stop and reference values, root transforms and skeleton poses.
#include "Modules/Animation/kinetra/Clips/ClipValues.h"

#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;

namespace ClipValuesTestsDetail
{
// Builds the expected quaternions without the code under test. 90 degrees about axis 0 gives a
// half angle of 45 degrees and so (0.7071, 0, 0, 0.7071). An axis other than 0 or 1 means z.
float4 AxisRotation(float degrees, int axis)
{
    const float half = degrees * 0.017453292f * 0.5f;
    // The conditional below yields the lane itself, not a copy, so the sine is stored in just one
    // of x, y and z.
    float4 q{0, 0, 0, std::cos(half)};
    (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(half);
    return q;
}

// Compares lane by lane, so a quaternion and its negative count as different although they are the
// same rotation. A not-a-number lane fails too.
void ExpectNearLanes(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// One position, one rotation, one scale, two ints and one float, with their masks.
struct ValueFixture
{
    ChainedAllocator allocator{kMemTest};
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* output = nullptr;
    ValueArrayMask* mask = nullptr;
    // Each entry is the first curve of one value of that type, and -1 means that the value has no
    // curve. A position reads three curves from there, a quaternion four and an Euler rotation
    // three. Everything starts unmapped, so a test sets only what it needs.
    int16_t positionMap[1] = {-1}, quaternionMap[1] = {-1}, eulerMap[1] = {-1}, rotationOrder[1] = {0};
    int16_t scaleMap[1] = {-1}, floatMap[1] = {-1}, intMap[2] = {-1, -1}, referenceFlags[2] = {0, 0};
    // Holds pointers to the arrays above, so a test can change a map after construction and the
    // next conversion sees it. A copy of the fixture would still point at the first one's arrays.
    ClipBindingMaps maps;

    ValueFixture()
    {
        const ValueType types[] = {ValueType::kPosition, ValueType::kQuaternion, ValueType::kScale,
                                   ValueType::kInt,      ValueType::kInt,        ValueType::kFloat};
        constant = CreateValueArrayConstant(6, ValueType::kFloat, allocator);
        // Counts the values seen so far of each type and is indexed by the type itself, so every
        // type used here must be below 11.
        uint32_t perType[11] = {};
        for (uint32_t i = 0; i < 6; ++i)
        {
            constant->m_ValueArray[i].m_Type = uint32_t(types[i]);
            // The index counts within the value's own type: the two ints, at 3 and 4 in the list,
            // get 0 and 1, and the float at 5 gets 0.
            constant->m_ValueArray[i].m_Index = perType[uint32_t(types[i])]++;
        }
        // Created after the loop, because the constant must hold its final types before arrays are
        // made from it.
        defaults = CreateValueArray(constant, allocator);
        output = CreateValueArray(constant, allocator);
        mask = CreateValueArrayMask(constant, allocator);
        // Defaults that none of the test curves produce, so a value filled from them can be told
        // from a converted one.
        defaults->m_PositionValues[0] = {7, 8, 9, 0};
        defaults->m_IntValues[0] = 42;
        maps.m_PositionMap = positionMap;
        maps.m_QuaternionMap = quaternionMap;
        maps.m_EulerMap = eulerMap;
        maps.m_RotationOrder = rotationOrder;
        maps.m_ScaleMap = scaleMap;
        maps.m_FloatMap = floatMap;
        maps.m_IntMap = intMap;
        maps.m_ReferenceFlags = referenceFlags;
    }
};
} // namespace ClipValuesTestsDetail

using namespace ClipValuesTestsDetail;

TEST(ClipValues, ConvertsEulerDegreesByRotationOrder)
{
    // With one angle set the order cannot matter, so every order must give the same quarter turn
    // about x.
    for (int32_t order = 0; order < kRotationOrderCount; ++order)
    {
        SCOPED_TRACE(order);
        ExpectNearLanes(EulerDegreesToQuaternion(90, 0, 0, order), {0.70710677f, 0, 0, 0.70710677f});
    }
    // Three different angles about three axes, so that a mix-up of two orders changes the result.
    const float4 qx = AxisRotation(30, 0), qy = AxisRotation(50, 1), qz = AxisRotation(70, 2);
    struct Case
    {
        int32_t order;
        float4 expected;
    };
    // The innermost factor is the axis applied first. Order 0 is x, y, z; 1 is x, z, y; 2 is y, z,
    // x; 3 is y, x, z; 4 is z, x, y; 5 is z, y, x.
    const Case cases[] = {
        {0, QuaternionMultiply(qz, QuaternionMultiply(qy, qx))}, {1, QuaternionMultiply(qy, QuaternionMultiply(qz, qx))},
        {2, QuaternionMultiply(qx, QuaternionMultiply(qz, qy))}, {3, QuaternionMultiply(qz, QuaternionMultiply(qx, qy))},
        {4, QuaternionMultiply(qy, QuaternionMultiply(qx, qz))}, {5, QuaternionMultiply(qx, QuaternionMultiply(qy, qz))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        ExpectNearLanes(EulerDegreesToQuaternion(30, 50, 70, c.order), c.expected);
    }
}

TEST(ClipValues, NormalisesQuaternionCurvesAndMakesZeroTheIdentity)
{
    struct Case
    {
        float curves[4];
        float4 expected;
    };
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). A zero quaternion has no direction
    // to keep, so dividing by its length is no option and the identity stands in.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
        ExpectNearLanes(ReadQuaternionCurves(c.curves), c.expected);
}

TEST(ClipValues, MapsCurvesToValuesAndFillsTheRestFromDefaults)
{
    ValueFixture v;
    // Curve layout of this test: 0 to 2 the position, 3 to 5 the Euler angles, 6 the plain int, 7
    // the reference.
    v.positionMap[0] = 0;
    v.eulerMap[0] = 3;
    v.intMap[0] = 6;
    v.intMap[1] = 7;
    // The flag makes the second int a reference: its curve is an index into the table below, and
    // the table's entry becomes the value.
    v.referenceFlags[1] = 1;
    const int32_t table[] = {100, 200, 300};
    v.maps.m_ReferenceTable = table;
    v.maps.m_ReferenceCount = 3;
    struct Case
    {
        float intCurve, referenceCurve;
        int32_t intValue, reference;
    };
    // Ints are cut towards zero, 2.9 to 2 and -2.9 to -2. 1e20 and not-a-number fit no int and
    // give 0. Reference 2 reads 300 and 0 reads 100; 3 equals the count and -1 is negative, so
    // both fall outside the table and give 0.
    const Case cases[] = {{2.9f, 2, 2, 300}, {-2.9f, 0, -2, 100}, {1e20f, 3, 0, 0}, {NAN, -1, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.intCurve);
        const float curves[] = {1, 2, 3, 90, 0, 0, c.intCurve, c.referenceCurve};
        // The false is the flag that unmapped values receive, and the null request mask means that
        // every value is wanted.
        ClipCurvesToValues(*v.defaults, curves, v.maps, 4, *v.output, *v.mask, false, nullptr);
        ExpectNearLanes(v.output->m_PositionValues[0], {1, 2, 3, 0});
        ExpectNearLanes(v.output->m_QuaternionValues[0], {0.70710677f, 0, 0, 0.70710677f});
        EXPECT_EQ(v.output->m_IntValues[0], c.intValue);
        EXPECT_EQ(v.output->m_IntValues[1], c.reference);
        EXPECT_TRUE(v.mask->m_PositionValues[0]);
        EXPECT_TRUE(v.mask->m_QuaternionValues[0]);
        // Unmapped: the default and the default flag.
        EXPECT_FALSE(v.mask->m_ScaleValues[0]);
        EXPECT_FALSE(v.mask->m_FloatValues[0]);
    }

    // Unmaps two values that the loop has just converted, so the output still holds (1, 2, 3) and
    // the call has to overwrite it with the default.
    v.positionMap[0] = -1;
    v.intMap[0] = -1;
    // All zero, so that reading a curve by mistake would give 0 and not the 7, 8, 9 or 42
    // expected.
    const float curves[] = {0, 0, 0, 0, 0, 0, 0, 0};
    ClipCurvesToValues(*v.defaults, curves, v.maps, 4, *v.output, *v.mask, true, nullptr);
    ExpectNearLanes(v.output->m_PositionValues[0], {7, 8, 9, 0});
    // The default flag is true this time, so an unmapped value is flagged as well.
    EXPECT_TRUE(v.mask->m_PositionValues[0]);
    EXPECT_EQ(v.output->m_IntValues[0], 42);
}

// A request mask limits the conversion: a value it does not ask for keeps its value and flag, whether
// its curves are mapped or not; a requested quaternion curve is read normalised.
TEST(ClipValues, LeavesUnrequestedValuesAsTheyWere)
{
    ValueFixture v;
    v.positionMap[0] = 0;
    v.quaternionMap[0] = 3;
    ValueArrayMask* requested = CreateValueArrayMask(v.constant, v.allocator);
    struct Case
    {
        bool position, rotation, scale;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
    // A marker that neither the curves nor the defaults can give; finding it afterwards proves
    // that the value was not written.
    const float4 untouched{-5, -5, -5, -5};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << c.rotation << c.scale);
        requested->m_PositionValues[0] = c.position;
        requested->m_QuaternionValues[0] = c.rotation;
        requested->m_ScaleValues[0] = c.scale;
        // The output is shared by all cases, so the marker has to be put back before each one.
        v.output->m_PositionValues[0] = untouched;
        v.output->m_QuaternionValues[0] = untouched;
        v.output->m_ScaleValues[0] = untouched;
        // Clears the flags of the case before. With a default flag of true, every requested value
        // ends up flagged, mapped or not, and the result flags must equal the request.
        SetValueArrayMask(*v.mask, false);
        // Position in curves 0 to 2, quaternion in 3 to 6: (0, 3, 0, 4) has length 5 and is
        // expected as (0, 0.6, 0, 0.8).
        const float curves[] = {1, 2, 3, 0, 3, 0, 4};
        ClipCurvesToValues(*v.defaults, curves, v.maps, 4, *v.output, *v.mask, true, requested);
        ExpectNearLanes(v.output->m_PositionValues[0], c.position ? float4{1, 2, 3, 0} : untouched);
        ExpectNearLanes(v.output->m_QuaternionValues[0], c.rotation ? float4{0, 0.6f, 0, 0.8f} : untouched);
        // The scale is unmapped: its default (unit) with the default flag when asked for.
        ExpectNearLanes(v.output->m_ScaleValues[0], c.scale ? float4{1, 1, 1, 0} : untouched);
        EXPECT_EQ(v.mask->m_PositionValues[0], c.position);
        EXPECT_EQ(v.mask->m_QuaternionValues[0], c.rotation);
        EXPECT_EQ(v.mask->m_ScaleValues[0], c.scale);
    }
}

// Rotations read four at a time must give what one at a time gives, to the bit (the sample run's
// frames depend on it), whatever the run of rotations: each rotation in turn given an Euler curve,
// left unmapped or not requested breaks up the runs of four at another place; zero-length and
// not-a-number quaternions become the identity in any lane.
TEST(ClipValues, ReadsRunsOfQuaternionCurvesAsOneAtATime)
{
    // Two full groups of four and three left over, so the remainder is covered as well as the
    // groups.
    constexpr uint32_t kRotations = 11;
    ChainedAllocator allocator{kMemTest};
    ValueArrayConstant* constant = CreateValueArrayConstant(kRotations, ValueType::kQuaternion, allocator);
    for (uint32_t i = 0; i < kRotations; ++i)
        constant->m_ValueArray[i].m_Index = i;
    ValueArray* defaults = CreateValueArray(constant, allocator);
    ValueArray* output = CreateValueArray(constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    ValueArrayMask* requested = CreateValueArrayMask(constant, allocator);
    std::vector<float> curves;
    for (uint32_t i = 0; i < kRotations; ++i)
    {
        // Different for each rotation and not of unit length, so that swapped rotations or a
        // left-out normalisation would show.
        const float lanes[4] = {0.1f * float(i) - 0.3f, 0.7f, -0.2f * float(i), 1.3f + 0.01f * float(i)};
        curves.insert(curves.end(), lanes, lanes + 4);
    }
    curves[4 * 2 + 0] = curves[4 * 2 + 1] = curves[4 * 2 + 2] = curves[4 * 2 + 3] = 0; // zero length
    curves[4 * 6 + 1] = NAN;
    curves.insert(curves.end(), {30, 50, 70}); // an Euler rotation's three curves
    // The Euler curves follow the 11 quaternions, so the first one is curve 44.
    const int16_t euler = int16_t(4 * kRotations);
    enum class Break
    {
        kNone,
        kEuler,
        kUnmapped,
        kNotRequested
    };
    const Break breaks[] = {Break::kNone, Break::kEuler, Break::kUnmapped, Break::kNotRequested};
    for (const Break kind : breaks)
    {
        // Moving the break through every position shifts the rotations behind it to other places
        // in their groups, the zero one at 2 and the not-a-number one at 6 among them.
        for (uint32_t at = 0; at < kRotations; ++at)
        {
            SCOPED_TRACE(testing::Message() << int(kind) << " at " << at);
            int16_t quaternionMap[kRotations], eulerMap[kRotations], orders[kRotations] = {};
            for (uint32_t i = 0; i < kRotations; ++i)
            {
                quaternionMap[i] = int16_t(4 * i);
                eulerMap[i] = -1;
                requested->m_QuaternionValues[i] = true;
                output->m_QuaternionValues[i] = {-5, -5, -5, -5};
                // Differs from the marker, the identity and the curves, so each result tells where
                // it came from.
                defaults->m_QuaternionValues[i] = {0, 1, 0, 0};
            }
            // The comma keeps both assignments under the condition: the rotation gives up its
            // quaternion curve and gets the Euler one, never both.
            if (kind == Break::kEuler)
                quaternionMap[at] = -1, eulerMap[at] = euler;
            if (kind == Break::kUnmapped)
                quaternionMap[at] = -1;
            // The curve stays mapped, so only the request mask can keep this rotation from being
            // written.
            if (kind == Break::kNotRequested)
                requested->m_QuaternionValues[at] = false;
            ClipBindingMaps maps;
            maps.m_QuaternionMap = quaternionMap;
            maps.m_EulerMap = eulerMap;
            maps.m_RotationOrder = orders;
            // Flags from the pass before would hide one that is not set. The default flag in the
            // call below is false, so an unmapped rotation must end up unflagged, just like one
            // not requested.
            SetValueArrayMask(*mask, false);
            ClipCurvesToValues(*defaults, curves.data(), maps, 4, *output, *mask, false, requested);
            for (uint32_t i = 0; i < kRotations; ++i)
            {
                const bool broken = i == at && kind != Break::kNone;
                // The single reader gives the expected value for every rotation; the broken one
                // replaces it below with the Euler result, the default or the untouched marker.
                float4 expected = ReadQuaternionCurves(&curves[4 * i]);
                if (broken)
                    expected = kind == Break::kEuler      ? EulerDegreesToQuaternion(30, 50, 70, 0)
                               : kind == Break::kUnmapped ? float4{0, 1, 0, 0}
                                                          : float4{-5, -5, -5, -5};
                // Compared exactly and not within a tolerance, because both ways of reading must
                // also round alike.
                EXPECT_EQ(output->m_QuaternionValues[i], expected) << "rotation " << i;
                EXPECT_EQ(mask->m_QuaternionValues[i], !broken || kind == Break::kEuler) << "rotation " << i;
            }
        }
    }
    // The loop only shows that both ways agree. These two lines pin down the value they agree on
    // for the zero and the not-a-number quaternion.
    EXPECT_EQ(ReadQuaternionCurves(&curves[4 * 2]), QuaternionIdentity());
    EXPECT_EQ(ReadQuaternionCurves(&curves[4 * 6]), QuaternionIdentity());
}

TEST(ClipValues, TakesStartStopAndReferenceValuesFromTheConstant)
{
    ValueFixture v;
    v.positionMap[0] = 0;
    v.floatMap[0] = 3;
    ClipMuscleConstant constant;
    // One start and stop pair for each curve: the position takes the first three, so it starts at
    // (1, 2, 3) and stops at (10, 20, 30), and the float takes the fourth. The constant only
    // points at this array, which must outlive its use.
    ValueDelta deltas[4] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    constant.m_ValueArrayDeltaCount = 4;
    constant.m_ValueArrayDelta.Set(deltas);
    ValueArray* stop = CreateValueArray(v.constant, v.allocator);
    ValueArray* reference = CreateValueArray(v.constant, v.allocator);
    SetValueArrayMask(*v.mask, true);

    // The fixture's output array receives the start values here.
    ClipStartStopReferenceValues(constant, v.maps, *v.mask, *v.output, *stop, *reference);
    ExpectNearLanes(v.output->m_PositionValues[0], {1, 2, 3, 0});
    ExpectNearLanes(stop->m_PositionValues[0], {10, 20, 30, 0});
    ExpectNearLanes(reference->m_PositionValues[0], {1, 2, 3, 0}); // no reference pose: the start
    EXPECT_EQ(stop->m_FloatValues[0], 40.0f);

    // Negative numbers, so that the reference read from the pose cannot be mistaken for the start
    // value used while no pose was set.
    float pose[4] = {-1, -2, -3, -4};
    constant.m_ValueArrayReferencePoseCount = 4;
    constant.m_ValueArrayReferencePose.Set(pose);
    ClipStartStopReferenceValues(constant, v.maps, *v.mask, *v.output, *stop, *reference);
    EXPECT_EQ(reference->m_FloatValues[0], -4.0f);

    xform start, end, ref;
    // Only the position has curves. Rotation and scale are still unmapped, so they come back as
    // the identity and as one in all four lanes.
    ClipStartStopReferenceTransform(0, 0, 0, constant, v.maps, nullptr, start, end, ref);
    ExpectNearLanes(end.t, {10, 20, 30, 0});
    ExpectNearLanes(start.q, QuaternionIdentity()); // no rotation curve
    ExpectNearLanes(start.s, {1, 1, 1, 1});
}

TEST(ClipValues, SamplesRootTransformsAndMovesPosesThroughValues)
{
    ValueFixture v;
    v.positionMap[0] = 0;
    v.quaternionMap[0] = 3;
    ClipMuscleConstant constant;
    // Curves 0 to 2 go from 1 to 2, and curves 3 to 6 hold the identity rotation at both ends.
    ValueDelta deltas[7] = {{1, 2}, {1, 2}, {1, 2}, {0, 0}, {0, 0}, {0, 0}, {1, 1}};
    constant.m_ValueArrayDeltaCount = 7;
    constant.m_ValueArrayDelta.Set(deltas);
    // Two samples of the same seven curves. The first quaternion, (0, 0, 0, 2), is normalised; the
    // second is all zero and must become the identity.
    const float first[] = {1, 0, 0, 0, 0, 0, 2};
    const float second[] = {2, 0, 0, 0, 0, 0, 0};
    ClipRootTransforms root;
    SampleClipRootTransforms(0, 0, constant, first, second, v.maps, root);
    EXPECT_TRUE(root.m_PositionAnimated);
    EXPECT_TRUE(root.m_RotationAnimated);
    ExpectNearLanes(root.m_First.t, {1, 0, 0, 0});
    ExpectNearLanes(root.m_Second.t, {2, 0, 0, 0});
    ExpectNearLanes(root.m_Stop.t, {2, 2, 2, 0});
    ExpectNearLanes(root.m_First.q, {0, 0, 0, 1});
    ExpectNearLanes(root.m_Second.q, {0, 0, 0, 1}); // a zero quaternion sample
    ExpectNearLanes(root.m_Start.s, {1, 1, 1, 1});

    // An index of -1 means that the root has no such value. The same record is passed again, so
    // the stop position of (2, 2, 2) from the first call has to be reset to zero.
    SampleClipRootTransforms(-1, -1, constant, first, second, v.maps, root);
    EXPECT_FALSE(root.m_PositionAnimated);
    EXPECT_FALSE(root.m_RotationAnimated);
    ExpectNearLanes(root.m_Stop.t, {0, 0, 0, 0});

    xform defaults[2], poseX[2];
    defaults[1].t = {5, 5, 5, 0};
    SkeletonPose defaultPose, pose;
    defaultPose.m_Count = pose.m_Count = 2;
    defaultPose.m_X.Set(defaults);
    pose.m_X.Set(poseX);
    // Value indices for position, rotation and scale of each transform, with -1 for none:
    // transform 0 takes nothing from the values, transform 1 its position and rotation.
    const ValueTransformIndices indices[2] = {{-1, -1, -1}, {0, 0, -1}};
    v.output->m_PositionValues[0] = {3, 4, 5, 0};
    // Transform 1 has the default (5, 5, 5) as well as a position value of (3, 4, 5), and the
    // value wins.
    ValueArrayToSkeletonPose(2, defaultPose, *v.output, indices, pose, nullptr, 1);
    ExpectNearLanes(poseX[1].t, {3, 4, 5, 0});
    // The way back: a changed pose is written into the values through the same indices.
    poseX[1].t = {6, 6, 6, 0};
    SkeletonPoseToValueArray(2, pose, indices, *v.output);
    ExpectNearLanes(v.output->m_PositionValues[0], {6, 6, 6, 0});
    const int32_t skip[2] = {-1, 0};
    ValueArrayToSkeletonPose(2, defaultPose, *v.output, indices, pose, skip, 0);
    ExpectNearLanes(poseX[1].t, {6, 6, 6, 0}); // skipped
}
