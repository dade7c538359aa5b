// Clip time and the root motion of a clip: looping, direction and snapping; the step delta over
// loop wraps from motion or root curves with the loop-blend, keep-original, level and orientation
// settings; mirroring with the swapped feet; and the readers of the run-time clip muscle constant.
#include "Modules/Animation/kinetra/Clips/ClipRootMotion.h"

#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;
using kinetra::test::ExpectNearVector;
using kinetra::test::ExpectSameRotation;

namespace ClipRootMotionTestsDetail
{
// Four groups of seven floats: motion in slots 0 to 6, root in 7 to 13, left foot in 14 to 20 and
// right foot in 21 to 27. A further group needs a larger count, since it sizes the prev and cur
// arrays too.
constexpr uint32_t kMotionValueCount = 28;
// Where the fixture's curves sit in the value array.
constexpr int32_t kMotionValues = 0;
constexpr int32_t kRootValues = 7;
constexpr int32_t kLeftFootValues = 14;
constexpr int32_t kRightFootValues = 21;

// Normalizes q, so callers may pass a rough rotation such as {0.05, -0.1, 0.2, 1}.
xform MakeMotionX(float4 t, float4 q)
{
    xform x;
    x.t = t;
    x.q = NormalizeQuaternion(q);
    return x;
}

// Composes the inverse of x with the identity, which leaves just the inverse.
xform InverseMotionX(const xform& x)
{
    return XformInverseCompose(x, xform());
}

// Takes degrees, as m_OrientationOffsetY does in the cases below, and converts them to radians for
// the axis-angle function.
float4 TurnAboutY(float degrees)
{
    return AxisAngleQuaternion({0, 1, 0, 0}, degrees * kRadiansPerDegree);
}

// A clip of kMotionValueCount constant curves whose humanoid groups the test points at value slots.
struct RootMotionClip
{
    // Holds the clip and its muscle constant, so constant is valid only as long as this object.
    ChainedAllocator allocator{kMemTest};
    ClipMuscleConstant* constant = nullptr;
    // The value arrays at the previous and the current time. Tests fill them by hand instead of
    // sampling the clip, and a slot counts only once a group is mapped to it.
    float prev[kMotionValueCount] = {};
    float cur[kMotionValueCount] = {};

    // The count has to be set before the muscle constant is created, because m_ValueArrayDelta
    // gets its length from the clip's curves. The constants themselves are never set, since only
    // the count is needed.
    RootMotionClip()
    {
        Clip* clip = CreateClip(allocator);
        clip->m_ConstantClip.m_DataCount = kMotionValueCount;
        constant = CreateClipMuscleConstant(*clip, allocator);
    }
    // Maps the group's seven lanes to consecutive slots: with slot 7, translation x reads slot 7
    // and rotation w reads slot 13. Two groups may share the same slots, as in the mirroring test.
    void MapGroup(int32_t group, int32_t slot)
    {
        for (int32_t i = 0; i < kTransformGroupSize; ++i)
            constant->m_IndexArray[group + i] = slot + i;
    }
    // Lane order is translation x, y, z, then rotation x, y, z, w, the order in which a group's
    // indices are read. The array has seven entries, so kTransformGroupSize may not be larger.
    static void Write(float* values, int32_t slot, const xform& x)
    {
        const float lanes[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
        for (int32_t i = 0; i < kTransformGroupSize; ++i)
            values[slot + i] = lanes[i];
    }
    // Sets the values at the clip's start and stop for the seven slots from slot on and leaves the
    // other entries alone. Going through Write keeps the lane order the same as in prev and cur.
    void SetStartStop(int32_t slot, const xform& start, const xform& stop)
    {
        float startValues[kMotionValueCount] = {}, stopValues[kMotionValueCount] = {};
        Write(startValues, slot, start);
        Write(stopValues, slot, stop);
        for (int32_t i = 0; i < kTransformGroupSize; ++i)
            constant->m_ValueArrayDelta[static_cast<uint32_t>(slot + i)] = {startValues[slot + i], stopValues[slot + i]};
    }
};

struct MotionStep
{
    RootMotionOutput out;
    ClipMotionX clipX;
};

// Passes no generic sample, so the motion can come only from the mapped humanoid groups.
MotionStep EvaluateStep(const RootMotionClip& clip, const ClipEvaluationInput& input, bool human, uint32_t flags)
{
    MotionStep result;
    EvaluateClipRootMotion(*clip.constant, input, clip.prev, clip.cur, nullptr, result.out, result.clipX, human, flags);
    return result;
}

// q and -q are the same rotation but differ lane by lane, so the expected value is brought to the
// sign with w >= 0 before a comparison by lanes.
float4 PositiveW(const float4& q)
{
    return q.w < 0 ? -1.0f * q : q;
}

// Start and stop differ from the identity and from each other, so leaving out either one in the
// wrap or offset formulas changes the result.
const xform kClipStartX = MakeMotionX({0.1f, 0, -0.2f, 0}, TurnAboutY(10));
const xform kClipStopX = MakeMotionX({0.4f, 0.1f, 2, 0}, TurnAboutY(40));
const xform kClipPrevX = MakeMotionX({0.3f, 0, 1.5f, 0}, TurnAboutY(35));
// Tilted as well as turned about Y, so a result that handles only the turn about Y does not match.
const xform kClipCurX = MakeMotionX({0.2f, 0.05f, 0.3f, 0}, NormalizeQuaternion({0.05f, 0.3f, 0.02f, 1}));
} // namespace ClipRootMotionTestsDetail
using namespace ClipRootMotionTestsDetail;

TEST(ClipRootMotionTests, ClipTimeLoopsTurnsAroundAndSnaps)
{
    struct Case
    {
        const char* name;
        bool loop;
        bool negative;
        float time;
        float speed;
        float startTime, stopTime;
        float sampleRate;
        float clipTime, normalized, cycles;
        // Needed apart from cycles, because -0.0 == 0.0 holds and an equality check cannot tell
        // them apart.
        bool negativeZeroCycles;
    };
    // Looping takes the whole cycles off: 2.25 leaves 0.25 and 2 cycles, while -0.25 wraps to 0.75
    // with -0 cycles, and negative speed turns that into 1 - 0.75 = 0.25. Without looping 1.5
    // stops at 1, or at 0 for negative speed. At 30 Hz, 0.51 is frame 15.3, which snaps to 15 and
    // gives 0.5. With start and stop both 2 the normalized time stays 0.51. The rows with rate -1
    // come out unsnapped.
    const Case cases[] = {
        {"looping past two cycles", true, false, 2.25f, 1, 0, 1, -1, 0.25f, 0.25f, 2, false},
        {"looping below 0", true, true, -0.25f, 1, 0, 1, -1, 0.75f, 0.75f, -0.0f, true},
        {"looping below 0 at negative speed", true, true, -0.25f, -1, 0, 1, -1, 0.25f, 0.25f, -0.0f, true},
        {"not looping past the end", false, false, 1.5f, 1, 0, 1, -1, 1, 1, 0, false},
        {"not looping, negative speed", false, false, 1.5f, -1, 0, 1, -1, 0, 0, 0, false},
        {"snapped to 30 Hz", false, false, 0.51f, 1, 0, 1, 30, 0.5f, 0.5f, 0, false},
        {"zero duration does not snap", false, false, 0.51f, 1, 2, 2, 30, 2, 0.51f, 0, false},
    };
    for (const Case& c : cases)
    {
        // Start values that no case expects, so an output left unwritten fails.
        float normalized = -7, cycles = -7;
        const float clipTime = ComputeClipTime(c.loop, &normalized, &cycles, c.negative, c.time, c.startTime,
                                               c.stopTime, 0, c.speed, c.sampleRate);
        EXPECT_FLOAT_EQ(clipTime, c.clipTime) << c.name;
        EXPECT_FLOAT_EQ(normalized, c.normalized) << c.name;
        EXPECT_EQ(cycles, c.cycles) << c.name;
        EXPECT_EQ(std::signbit(cycles), c.negativeZeroCycles) << c.name;
    }
}

// Each row arranges a fresh clip, input and flags, takes one step and checks the result. What a
// row does not set keeps its default, so the rows do not depend on their order.
TEST(ClipRootMotionTests, StepDeltaOverSourcesWrapsAndSettings)
{
    struct Case
    {
        const char* name;
        std::function<void(RootMotionClip&, ClipEvaluationInput&, uint32_t&)> arrange;
        std::function<void(const MotionStep&)> check;
    };
    const std::vector<Case> cases = {
        {"equal times without a loop",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t&) {
             clip.MapGroup(kMotionGroup, kMotionValues);
             RootMotionClip::Write(clip.prev, kMotionValues, kClipPrevX);
             RootMotionClip::Write(clip.cur, kMotionValues, kClipCurX);
             // The two poses differ, so the identity delta comes from the equal times and not from
             // the data.
             input.time = input.prevTime = 0.4f;
         },
         [](const MotionStep& e) {
             EXPECT_EQ(e.out.deltaPosition, float4());
             EXPECT_EQ(e.out.deltaRotation, QuaternionIdentity());
             EXPECT_EQ(e.out.deltaTime, 0);
         }},
        {"one forward wrap",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t& flags) {
             clip.MapGroup(kMotionGroup, kMotionValues);
             clip.SetStartStop(kMotionValues, kClipStartX, kClipStopX);
             RootMotionClip::Write(clip.prev, kMotionValues, kClipPrevX);
             RootMotionClip::Write(clip.cur, kMotionValues, kClipCurX);
             // From 0.9 to 1.1 the step passes the clip's end once, so prev was sampled near the
             // end of one cycle and cur near the start of the next.
             input.prevTime = 0.9f;
             input.time = 1.1f;
             flags = kClipMotionLoop;
         },
         [](const MotionStep& e) {
             // The path runs from prev to the stop pose and then from the start pose to cur, so
             // stop * inverse(start) goes between them. Without that factor the step would jump
             // back across the whole clip.
             const xform expected = XformCompose(InverseMotionX(kClipPrevX), XformCompose(XformCompose(kClipStopX, InverseMotionX(kClipStartX)), kClipCurX));
             ExpectNearVector(e.out.deltaPosition, expected.t, 1e-5f);
             ExpectNearVector(e.out.deltaRotation, PositiveW(NormalizeQuaternion(expected.q)), 1e-5f);
             EXPECT_NEAR(e.out.deltaTime, 0.2f, 1e-6f);
         }},
        {"one wrap at negative speed",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t& flags) {
             clip.MapGroup(kMotionGroup, kMotionValues);
             clip.SetStartStop(kMotionValues, kClipStartX, kClipStopX);
             RootMotionClip::Write(clip.prev, kMotionValues, kClipPrevX);
             RootMotionClip::Write(clip.cur, kMotionValues, kClipCurX);
             input.prevTime = 0.9f;
             input.time = 1.1f;
             // At negative speed the clip runs from stop to start, so the factor for the wrap is
             // the inverse one, start * inverse(stop). The step in time is 0.2 / 2 = 0.1 and stays
             // positive.
             input.speed = -2;
             flags = kClipMotionLoop;
         },
         [](const MotionStep& e) {
             const xform expected = XformCompose(InverseMotionX(kClipPrevX), XformCompose(XformCompose(kClipStartX, InverseMotionX(kClipStopX)), kClipCurX));
             ExpectNearVector(e.out.deltaPosition, expected.t, 1e-5f);
             ExpectNearVector(e.out.deltaRotation, PositiveW(NormalizeQuaternion(expected.q)), 1e-5f);
             EXPECT_NEAR(e.out.deltaTime, 0.1f, 1e-6f);
         }},
        {"root curves with loop-blend orientation",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t&) {
             clip.MapGroup(kRootGroup, kRootValues);
             clip.SetStartStop(kRootValues, kClipStartX, kClipStopX);
             // The turn then stays out of the root motion: prev and cur are turned differently,
             // and still the delta rotation is exactly the identity.
             clip.constant->m_LoopBlendOrientation = true;
             RootMotionClip::Write(clip.prev, kRootValues, kClipPrevX);
             RootMotionClip::Write(clip.cur, kRootValues, kClipCurX);
             input.prevTime = 0.2f;
             input.time = 0.3f;
         },
         [](const MotionStep& e) {
             EXPECT_EQ(e.out.deltaRotation, QuaternionIdentity());
             EXPECT_EQ(e.out.motionWeightXZ, 1);
         }},
        {"speed 0",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t&) {
             clip.MapGroup(kMotionGroup, kMotionValues);
             clip.MapGroup(kLeftFootGroup, kLeftFootValues);
             RootMotionClip::Write(clip.prev, kMotionValues, kClipPrevX);
             RootMotionClip::Write(clip.cur, kMotionValues, kClipCurX);
             // The left foot differs between prev, which is all zero, and cur, so its speeds are 0
             // because of the speed and not for lack of movement. Distance divided by the step's
             // zero time would not be finite.
             RootMotionClip::Write(clip.cur, kLeftFootValues, kClipStopX);
             input.prevTime = 0.2f;
             input.time = 0.3f;
             input.speed = 0;
         },
         [](const MotionStep& e) {
             EXPECT_EQ(e.out.deltaTime, 0);
             EXPECT_EQ(e.out.leftFootSpeedT, 0);
             EXPECT_EQ(e.out.leftFootSpeedQ, 0);
         }},
        {"orientation offset 30 degrees",
         [](RootMotionClip& clip, ClipEvaluationInput&, uint32_t&) {
             clip.MapGroup(kRootGroup, kRootValues);
             // The identity has to be written out, since slots left at zero would hold a rotation
             // of 0, 0, 0, 0 and not of 0, 0, 0, 1.
             clip.SetStartStop(kRootValues, xform(), xform());
             clip.constant->m_OrientationOffsetY = 30;
             RootMotionClip::Write(clip.cur, kRootValues, xform());
             RootMotionClip::Write(clip.prev, kRootValues, xform());
         },
         [](const MotionStep& e) {
             // Half of 30 degrees is 15, whose sine and cosine are 0.2588 and 0.9659. The offset
             // reaches the start pose as well as the current one, so the two stay comparable.
             ExpectNearVector(e.clipX.curMotionX.q, {0, 0.25881904f, 0, 0.9659258f}, 1e-6f);
             ExpectNearVector(e.clipX.startMotionX.q, {0, 0.25881904f, 0, 0.9659258f}, 1e-6f);
         }},
        {"orientation offset 200 degrees",
         [](RootMotionClip& clip, ClipEvaluationInput&, uint32_t&) {
             clip.MapGroup(kRootGroup, kRootValues);
             clip.SetStartStop(kRootValues, xform(), xform());
             // 200 and -160 degrees are one full turn apart and so the same rotation, but their
             // quaternions have opposite signs; hence the comparison as rotations.
             clip.constant->m_OrientationOffsetY = 200;
             RootMotionClip::Write(clip.cur, kRootValues, xform());
             RootMotionClip::Write(clip.prev, kRootValues, xform());
         },
         [](const MotionStep& e) { ExpectSameRotation(e.clipX.curMotionX.q, TurnAboutY(-160), 1e-5f); }},
        {"level 0.25",
         [](RootMotionClip& clip, ClipEvaluationInput&, uint32_t&) {
             clip.MapGroup(kRootGroup, kRootValues);
             clip.SetStartStop(kRootValues, kClipStartX, kClipStopX);
             clip.constant->m_Level = 0.25f;
             // Must be cleared, because it is true by default. The level is then simply added to
             // the heights: 0 becomes 0.25 at the start, 0.1 becomes 0.35 at the stop and 0.05
             // becomes 0.3 now.
             clip.constant->m_KeepOriginalPositionY = false;
             RootMotionClip::Write(clip.cur, kRootValues, kClipCurX);
             RootMotionClip::Write(clip.prev, kRootValues, kClipPrevX);
         },
         [](const MotionStep& e) {
             EXPECT_FLOAT_EQ(e.clipX.startMotionX.t.y, kClipStartX.t.y + 0.25f);
             EXPECT_FLOAT_EQ(e.clipX.stopMotionX.t.y, kClipStopX.t.y + 0.25f);
             EXPECT_FLOAT_EQ(e.clipX.curMotionX.t.y, kClipCurX.t.y + 0.25f);
         }},
        {"level 0.25 keeping the original height",
         [](RootMotionClip& clip, ClipEvaluationInput&, uint32_t&) {
             clip.MapGroup(kRootGroup, kRootValues);
             clip.SetStartStop(kRootValues, MakeMotionX({0.1f, 1, 0, 0}, TurnAboutY(5)), kClipStopX);
             clip.constant->m_Level = 0.25f;
             RootMotionClip::Write(clip.cur, kRootValues, kClipCurX);
             RootMotionClip::Write(clip.prev, kRootValues, kClipPrevX);
         },
         [](const MotionStep& e) {
             // With m_KeepOriginalPositionY at its default of true, the start height is taken off
             // before the level is added. The start goes from 1 to 0.25, and the stop moves by the
             // same -0.75, from 0.1 to -0.65.
             EXPECT_EQ(e.clipX.startMotionX.t.y, 0.25f);
             EXPECT_FLOAT_EQ(e.clipX.stopMotionX.t.y, kClipStopX.t.y - 0.75f);
         }},
        {"start offset removed at the start",
         [](RootMotionClip& clip, ClipEvaluationInput& input, uint32_t&) {
             clip.MapGroup(kMotionGroup, kMotionValues);
             clip.SetStartStop(kMotionValues, kClipStartX, kClipStopX);
             // The current pose is the start pose, so once the start offset is removed nothing may
             // remain.
             RootMotionClip::Write(clip.cur, kMotionValues, kClipStartX);
             RootMotionClip::Write(clip.prev, kMotionValues, kClipStartX);
             input.removeStartOffset = true;
         },
         [](const MotionStep& e) {
             ExpectNearVector(e.clipX.motionX.t, float4(), 1e-6f);
             ExpectSameRotation(e.clipX.motionX.q, QuaternionIdentity(), 1e-6f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RootMotionClip clip;
        ClipEvaluationInput input;
        uint32_t flags = 0;
        c.arrange(clip, input, flags);
        c.check(EvaluateStep(clip, input, true, flags));
    }
}

// The same humanoid step mirrored: x of the translation and y, z of the rotation change sign, and the
// left foot goal is the mirrored right one turned half about Y.
TEST(ClipRootMotionTests, MirroredStepFlipsSignsAndSwapsTheFeet)
{
    RootMotionClip clip;
    clip.MapGroup(kMotionGroup, kMotionValues);
    // Root and motion read the same slots, so both follow the same movement from prev to cur.
    clip.MapGroup(kRootGroup, kMotionValues);
    clip.MapGroup(kLeftFootGroup, kLeftFootValues);
    clip.MapGroup(kRightFootGroup, kRightFootValues);
    RootMotionClip::Write(clip.prev, kMotionValues, kClipPrevX);
    RootMotionClip::Write(clip.cur, kMotionValues, kClipCurX);
    const xform leftFoot = MakeMotionX({0.2f, 0.1f, 0.3f, 0}, {0.1f, 0.2f, 0.05f, 1});
    const xform rightFoot = MakeMotionX({-0.2f, 0.05f, 0.4f, 0}, {0.05f, -0.1f, 0.2f, 1});
    // The foot goals are the same in both arrays, so the foot speed checked below can come only
    // from the movement of the body.
    for (float* values : {clip.prev, clip.cur})
    {
        RootMotionClip::Write(values, kLeftFootValues, leftFoot);
        RootMotionClip::Write(values, kRightFootValues, rightFoot);
    }
    ClipEvaluationInput input;
    input.prevTime = 0.2f;
    input.time = 0.3f;
    // Taken before input.mirror is set, as the reference for both the mirrored and the stored
    // step.
    const MotionStep plain = EvaluateStep(clip, input, true, 0);
    input.mirror = true;
    const MotionStep mirrored = EvaluateStep(clip, input, true, 0);

    ExpectNearVector(mirrored.out.deltaPosition, {-plain.out.deltaPosition.x, plain.out.deltaPosition.y,
                                                  plain.out.deltaPosition.z, 0});
    ExpectNearVector(mirrored.out.deltaRotation, {plain.out.deltaRotation.x, -plain.out.deltaRotation.y,
                                                  -plain.out.deltaRotation.z, plain.out.deltaRotation.w});
    ExpectNearVector(plain.out.leftFootX.t, leftFoot.t);
    // The left foot now comes from the right one with x negated: -0.2, 0.05, 0.4 becomes 0.2,
    // 0.05, 0.4.
    ExpectNearVector(mirrored.out.leftFootX.t, {-rightFoot.t.x, rightFoot.t.y, rightFoot.t.z, 0});
    const float4 mirroredQ{rightFoot.q.x, -rightFoot.q.y, -rightFoot.q.z, rightFoot.q.w};
    // {0, 1, 0, 0} is a half turn about Y, multiplied on the right and so applied in the foot's
    // own frame.
    ExpectSameRotation(mirrored.out.leftFootX.q, NormalizeQuaternion(QuaternionMultiply(mirroredQ, {0, 1, 0, 0})));
    EXPECT_GT(plain.out.leftFootSpeedT, 0) << "the feet move with the step";

    // A clip stored mirrored is not mirrored again.
    clip.constant->m_Mirror = true;
    // input.mirror is still true here, so the clip's flag and the request cancel out and the step
    // equals the plain one exactly.
    const MotionStep stored = EvaluateStep(clip, input, true, 0);
    EXPECT_EQ(stored.out.deltaPosition, plain.out.deltaPosition);
}

TEST(ClipRootMotionTests, WithoutAnySourceTheMotionIsTheIdentity)
{
    RootMotionClip clip;
    ClipEvaluationInput input;
    input.time = 0.5f;
    MotionStep e = EvaluateStep(clip, input, true, 0);
    EXPECT_EQ(e.out.deltaTime, 0);
    EXPECT_FALSE(e.clipX.hasPosition);
    // Humanoid curves are ignored on request; a generic sample then drives the motion.
    clip.MapGroup(kMotionGroup, kMotionValues);
    GenericRootMotionSample sample;
    // Gives the sample its defaults and so has to come before the fields are set. Only hasPosition
    // is turned on, which is why hasRotation is expected to be false below.
    InitGenericRootMotionSample(sample);
    sample.prevX = kClipPrevX;
    sample.curX = kClipCurX;
    sample.hasPosition = true;
    // Earlier than input.time, so there is a real step from 0.25 to 0.5.
    input.prevTime = 0.25f;
    // The motion group is mapped by now, but its slots are all zero. Only the flag keeps them from
    // being used ahead of the sample.
    EvaluateClipRootMotion(*clip.constant, input, clip.prev, clip.cur, &sample, e.out, e.clipX, false,
                           kClipMotionIgnoreHumanCurves);
    const xform expected = XformCompose(InverseMotionX(kClipPrevX), kClipCurX);
    ExpectNearVector(e.out.deltaPosition, expected.t);
    EXPECT_TRUE(e.clipX.hasPosition);
    EXPECT_FALSE(e.clipX.hasRotation);
}

TEST(ClipRootMotionTests, LoopMotionPowersAndOffsets)
{
    const xform step = MakeMotionX({1, 0, 0, 0}, TurnAboutY(90));
    const xform twice = PowMotionX(step, 2);
    // The second step is taken in the frame turned by the first: a turn of 90 degrees about Y
    // takes +x to -z, so 1, 0, 0 plus 0, 0, -1 gives 1, 0, -1, and the turns add up to 180.
    ExpectNearVector(twice.t, {1, 0, -1, 0});
    ExpectSameRotation(twice.q, TurnAboutY(180));
    // Power 0 has to give the exact identity, so that zero wraps add nothing to a step.
    EXPECT_EQ(PowMotionX(step, 0).q, QuaternionIdentity());
    // Two cycles forward, then two back, return to where it was.
    const xform there = ComputeLoopMotionX(kClipCurX, kClipStartX, kClipStopX, 2, 1);
    const xform back = ComputeLoopMotionX(there, kClipStartX, kClipStopX, -2, 1);
    ExpectNearVector(back.t, kClipCurX.t);
    ExpectSameRotation(back.q, kClipCurX.q);

    xform x = kClipCurX;
    // The false flag is the one for height, which keeps its value and takes the offset: 0.05 + 0.5
    // = 0.55. The two true flags put the rotation and the horizontal position back to those of the
    // start pose.
    AccumulateMotionOffset(x, {0, 0.5f, 0, 0}, QuaternionIdentity(), kClipStartX, true, false, true);
    EXPECT_EQ(x.q, kClipStartX.q);
    EXPECT_EQ(x.t.x, kClipStartX.t.x);
    EXPECT_FLOAT_EQ(x.t.y, kClipCurX.t.y + 0.5f);
}

// Checks the defaults of a constant made from an empty clip, then maps single lanes of several
// groups to see that each one lands in its own field.
TEST(ClipMuscleTests, RunTimeConstantAndItsReaders)
{
    ChainedAllocator allocator{kMemTest};
    Clip* empty = CreateClip(allocator);
    const ClipMuscleConstant* none = CreateClipMuscleConstant(*empty, allocator);
    EXPECT_EQ(none->m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(none->m_ValueArrayDelta.IsNull());
    EXPECT_FALSE(HasMotionCurves(*none));
    EXPECT_FALSE(HasRootCurves(*none));
    EXPECT_TRUE(none->m_KeepOriginalPositionY);
    EXPECT_TRUE(none->m_StartAtOrigin);
    EXPECT_EQ(none->m_StopTime, 1);
    // Passing null for the values works because no lane of the group is mapped, so none is read
    // and the result is the identity.
    const xform identity = GetXFromValues(*none, nullptr, kRootGroup);
    EXPECT_EQ(identity.q, QuaternionIdentity());
    EXPECT_EQ(identity.t, float4());

    RootMotionClip clip;
    EXPECT_EQ(clip.constant->m_ValueArrayDeltaCount, kMotionValueCount);
    // Reads the last entry, which shows that the table reaches up to slot 27 and starts out at
    // zero.
    EXPECT_EQ(clip.constant->m_ValueArrayDelta[kMotionValueCount - 1].m_Stop, 0);
    // Lane 4 of a group is rotation y and lane 6 is rotation w. With both values at 1 the rotation
    // 0, 1, 0, 1 is normalized to 0.7071 each, a quarter turn about Y.
    clip.constant->m_IndexArray[kRootGroup + 4] = 0;
    clip.constant->m_IndexArray[kRootGroup + 6] = 1;
    clip.cur[0] = clip.cur[1] = 1;
    // True although only two of the seven lanes are mapped.
    EXPECT_TRUE(HasRootCurves(*clip.constant));
    ExpectNearVector(GetXFromValues(*clip.constant, clip.cur, kRootGroup).q, {0, 0.70710677f, 0, 0.70710677f}, 1e-7f);

    // A pose takes root, goals, muscles and translation from their groups and keeps the goal weights.
    clip.constant->m_IndexArray[kFirstGoalCurve + 7 * 3 + 1] = 2;
    clip.constant->m_IndexArray[kFirstMuscleCurve + 54] = 3;
    clip.constant->m_IndexArray[kFirstLeftHandMuscleCurve + 19] = 4;
    clip.constant->m_IndexArray[kFirstRightHandMuscleCurve] = 5;
    clip.constant->m_IndexArray[kFirstTranslationDoFCurve + 3 * 20 + 2] = 6;
    // Each slot holds its own number, so a value in the pose tells which slot it was read from.
    // Slots 0 and 1 are left out, because they hold the root rotation.
    for (int32_t i = 2; i < 7; ++i)
        clip.cur[i] = static_cast<float>(i);
    HumanPose pose;
    // Set before the read, since the value arrays carry no weights and the reader must leave this
    // one as it is.
    pose.m_GoalArray[3].m_WeightT = 0.5f;
    GetHumanPoseFromValues(*clip.constant, clip.cur, pose);
    ExpectNearVector(pose.m_RootX.q, {0, 0.70710677f, 0, 0.70710677f}, 1e-7f);
    EXPECT_EQ(pose.m_GoalArray[3].m_X.t.y, 2);
    EXPECT_EQ(pose.m_GoalArray[3].m_WeightT, 0.5f);
    EXPECT_EQ(pose.m_DoFArray[54], 3);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 4);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0], 5);
    EXPECT_EQ(pose.m_TDoFArray[20].z, 6);

    // Slot 1 is the root's rotation w and starts out at 0, like y in slot 0. Without this 1 the
    // start rotation would be all zero and could not be normalized.
    clip.constant->m_ValueArrayDelta[1].m_Start = 1;
    clip.constant->m_ValueArrayDelta[3].m_Start = 9;
    HumanPose start;
    // Uses the same index mapping as above but takes the m_Start values instead of a value array,
    // so muscle 54, mapped to slot 3, reads 9.
    GetHumanPoseFromDeltaStart(*clip.constant, clip.constant->m_ValueArrayDelta.Get(), start);
    EXPECT_EQ(start.m_DoFArray[54], 9);
}
