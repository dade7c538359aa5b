/*
 * Finds how far a clip moves its character between two sampled times, and where the body and feet
 * sit relative to that motion. EvaluateClipRootMotion takes the motion from the motion curves,
 * else from the root curves, else from the caller's generic sample, and expresses the body root
 * relative to it. The order then matters: loop blending corrects the body, the feet are composed
 * with it, the step is measured across loop wraps, and mirroring follows before the outputs are
 * written. No state is kept between calls; the previous frame arrives as prevTime and prevValues.
 */
#include "Modules/Animation/kinetra/Clips/ClipRootMotion.h"

#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace kinetra
{
namespace ClipRootMotionDetail
{
constexpr float kScaleGuard = 1e-9f;
// Just under a quarter turn, so the cosine of the half angle stays positive.
constexpr float kOffsetHalfAngleLimit = 1.5707954f;
constexpr float kOffsetFullTurn = 2.0f * kHumanPi;

// inv(a) b without dividing by a's scale; the result's scale is 1.
xform RelativeUnscaled(const xform& a, const xform& b)
{
    xform x;
    x.t = QuaternionRotate(Conjugate(a.q), b.t - a.t);
    x.t.w = 0;
    x.q = QuaternionMultiply(Conjugate(a.q), b.q);
    return x;
}

xform Inverse(const xform& x)
{
    return XformInverseCompose(x, xform());
}

// Reflects across the YZ plane: x changes sign, and so do rotations about Y and Z. The scale is
// kept.
xform Mirrored(const xform& x)
{
    xform m = x;
    m.t = {-x.t.x, x.t.y, x.t.z, 0};
    m.q = {x.q.x, -x.q.y, -x.q.z, x.q.w};
    return m;
}

// The rotation with a positive w: (xyz / w, 1) normalised, |w| kept at or above the tangent guard.
float4 Canonical(const float4& q)
{
    // Dividing by the signed w makes q and -q give one result: (0, 0.6, 0, -0.8) becomes (0,
    // -0.75, 0, 1), then (0, -0.6, 0, 0.8).
    const float w = std::fabs(q.w) < kTangentGuard ? kTangentGuard : q.w;
    const float inverse = 1.0f / w;
    return NormalizeUnguarded({q.x * inverse, q.y * inverse, q.z * inverse, 1});
}

float4 OrientationOffset(float degrees)
{
    const float half = OrientationOffsetHalfAngle(degrees);
    return {0, std::sin(half), 0, std::cos(half)};
}

// The fraction of a loop mismatch m (a transform from the start to the stop frame) at time f.
xform Fraction(const xform& m, float f)
{
    xform x;
    x.t = f * m.t;
    // Scaling xyz alone scales the tangent of the half angle, so 0 gives no rotation and 1 all of
    // it, but the path between is not linear: half of a 90 degree turn comes out near 53 degrees.
    x.q = Normalize({f * m.q.x, f * m.q.y, f * m.q.z, m.q.w});
    return x;
}
void ApplyFraction(xform& x, const xform& fraction)
{
    // The fraction is in x's local frame, so the translation must use x.q before the next step
    // changes it.
    x.t = x.t + QuaternionRotate(x.q, ComponentMultiply(x.s, fraction.t));
    x.t.w = 0;
    x.q = QuaternionMultiply(x.q, fraction.q);
}

// The step from prev to cur: translation in prev's frame, canonical rotation.
xform Step(const xform& prev, const xform& cur, bool withScale)
{
    xform d = RelativeUnscaled(prev, cur);
    // The translation stays free of prev's scale; only the reported scale is the ratio of the two.
    if (withScale)
        d.s = XformInverseCompose(prev, cur).s;
    d.q = Canonical(d.q);
    return d;
}

// One foot at the current and previous time: read relative to the body root, later composed into
// the motion's frame.
struct Foot
{
    xform cur;
    xform prev;
};

// Returns angles in radians, one per axis; FootDelta divides by the time. (0, 0.6, 0, 0.8) gives
// about 1.29 for Y.
float4 FootAngularRates(const float4& q)
{
    const float w = std::fabs(q.w) < kTangentGuard ? kTangentGuard : q.w;
    return {2.0f * PolyAtan(q.x / w), 2.0f * PolyAtan(q.y / w), 2.0f * PolyAtan(q.z / w), 0};
}

void FootDelta(const Foot& foot, const xform& delta, float deltaTime, xform& deltaX, float& speedT, float& speedQ)
{
    // delta carries the current foot into the previous motion frame, so a planted foot gives no
    // movement even while the body travels. deltaTime must not be 0.
    deltaX = XformInverseCompose(foot.prev, XformCompose(delta, foot.cur));
    speedT = Length3(deltaX.t) / deltaTime;
    speedQ = Length3(FootAngularRates(deltaX.q)) / deltaTime;
}

// The swapped foot of a mirrored evaluation: mirrored and turned half about Y.
xform MirroredFoot(const xform& x)
{
    xform m = Mirrored(x);
    // Multiplying by (0, 1, 0, 0) on the right is a half turn about the foot's own Y axis.
    m.q = NormalizeUnguarded(QuaternionMultiply(m.q, float4{0, 1, 0, 0}));
    return m;
}
} // namespace ClipRootMotionDetail

float4 YawRotation(const float4& q)
{
    const float4 yaw{0, q.y, 0, q.w};
    // A half turn about X, (1, 0, 0, 0), has neither y nor w and so no yaw to extract. The negated
    // test also sends NaN to the identity.
    if (!(Dot(yaw, yaw) > kZeroLengthSquared))
        return QuaternionIdentity();
    return NormalizeUnguarded(yaw);
}

float OrientationOffsetHalfAngle(float degrees)
{
    using namespace ClipRootMotionDetail;
    float angle = degrees * kRadiansPerDegree;
    // Takes off whole turns to reach the nearest equivalent angle: 270 degrees becomes -90, and
    // the half angle -45.
    angle -= kOffsetFullTurn * std::round(angle / kOffsetFullTurn);
    return Clamp(0.5f * angle, -kOffsetHalfAngleLimit, kOffsetHalfAngleLimit);
}

void InitGenericRootMotionSample(GenericRootMotionSample& sample)
{
    sample = GenericRootMotionSample();
}

// Maps a time counted in loops to clip seconds. Looping, -1.25 gives -1 cycles and a position of
// 0.75; with a clip from 1 to 3 seconds and forward speed that is 2.5. Without looping the time is
// clamped to 0 to 1 and cycleOffset has no effect.
float ComputeClipTime(bool loop, float* outNormalizedTime, float* outCycles, bool negative, float normalizedTime,
                      float startTime, float stopTime, float cycleOffset, float speed, float sampleRate)
{
    const float duration = stopTime - startTime;
    // Both tests guard the divisions below; a sample rate of 0 turns snapping off.
    const bool snap = sampleRate > 0 && duration > 0;
    float whole = 0;
    const float fraction = std::modf(normalizedTime + cycleOffset, &whole);
    *outCycles = loop ? whole : 0;
    float u = loop ? fraction : Clamp(normalizedTime, 0.0f, 1.0f);
    if (loop && negative)
        u += 1.0f;
    const float v = SignBitSet(speed) ? 1.0f - u : u;
    float clipTime = duration * v + startTime;
    // At 30 samples per second 0.51 becomes 15 / 30 = 0.5. The nearest frame may lie outside the
    // clip's range, hence the clamp on the normalised time.
    if (snap)
        clipTime = std::round(clipTime * sampleRate) / sampleRate;
    *outNormalizedTime = snap ? Clamp((clipTime - startTime) * (1.0f / duration), 0.0f, 1.0f) : v;
    return clipTime;
}

// Composes x with itself count times, ignoring its scale; a count of 0 or less gives the identity.
xform PowMotionX(const xform& x, int32_t count)
{
    xform result;
    for (int32_t i = 0; i < count; ++i)
    {
        result.t = result.t + QuaternionRotate(result.q, x.t);
        result.t.w = 0;
        result.q = QuaternionMultiply(result.q, x.q);
    }
    return result;
}

// Moves x by whole loops. With a start at z 0, a stop at z 2 and no rotation, 3 cycles at forward
// speed add 6 to z, and -1 cycle takes off 2.
xform ComputeLoopMotionX(const xform& x, const xform& start, const xform& stop, int32_t cycles, float speed)
{
    using namespace ClipRootMotionDetail;
    if (cycles == 0)
        return x;
    // Negative cycles and negative speed each reverse the travel, so both together run from start
    // to stop again.
    const bool reverse = (cycles < 0) != (speed < 0);
    const xform& a = reverse ? stop : start;
    const xform& b = reverse ? start : stop;
    xform loop;
    // loop is b times the inverse of a, the transform that carries a onto b. It applies on the
    // left of x, in the space the motion is given in.
    loop.q = QuaternionMultiply(b.q, Conjugate(a.q));
    loop.t = b.t - QuaternionRotate(loop.q, a.t);
    // A lane that the stop frame scales to nothing does not travel.
    loop.t = {std::fabs(b.s.x) < kScaleGuard ? 0 : loop.t.x, std::fabs(b.s.y) < kScaleGuard ? 0 : loop.t.y,
              std::fabs(b.s.z) < kScaleGuard ? 0 : loop.t.z, 0};
    const xform power = PowMotionX(loop, cycles < 0 ? -cycles : cycles);
    xform result;
    result.t = power.t + QuaternionRotate(power.q, x.t);
    result.t.w = 0;
    result.q = QuaternionMultiply(power.q, x.q);
    result.s = x.s;
    return result;
}

// Shifts and turns x in place (dq does not swing the translation), then pins the chosen channels
// to the reference. x and reference may be the same object, in which case pinning keeps the values
// just offset.
void AccumulateMotionOffset(xform& x, const float4& dt, const float4& dq, const xform& reference, bool keepRotation,
                            bool keepY, bool keepXZ)
{
    x.t = x.t + dt;
    x.q = NormalizeUnguarded(QuaternionMultiply(dq, x.q));
    if (keepRotation)
        x.q = reference.q;
    if (keepY)
        x.t.y = reference.t.y;
    if (keepXZ)
    {
        x.t.x = reference.t.x;
        x.t.z = reference.t.z;
        x.t.w = reference.t.w;
    }
}

void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input,
                            const float* prevValues, const float* values, const GenericRootMotionSample* generic,
                            RootMotionOutput& out, ClipMotionX& clipX, bool human, uint32_t flags)
{
    using namespace ClipRootMotionDetail;
    const bool ignoreHuman = (flags & kClipMotionIgnoreHumanCurves) != 0;
    const bool hasMotion = !ignoreHuman && HasMotionCurves(constant);
    const bool hasRoot = !ignoreHuman && HasRootCurves(constant);
    InitRootMotionOutput(out);
    clipX = ClipMotionX();
    // Past this point generic is non-null whenever neither kind of curve is in use, which the last
    // source branch relies on.
    if (!hasMotion && !hasRoot && generic == nullptr)
        return;

    const bool notMirrored = constant.m_Mirror == input.mirror;
    const bool loop = (flags & kClipMotionLoopMask) != 0;
    const float cycleOffset = constant.m_CycleOffset + input.cycleOffset;
    const bool negative = SignBitSet(input.time);
    float normCur = 0, cyclesCur = 0, normPrev = 0, cyclesPrev = 0;
    ComputeClipTime(loop, &normCur, &cyclesCur, negative, input.time, constant.m_StartTime, constant.m_StopTime,
                    cycleOffset, input.speed, input.sampleRate);
    ComputeClipTime(loop, &normPrev, &cyclesPrev, negative, input.prevTime, constant.m_StartTime, constant.m_StopTime,
                    cycleOffset, input.speed, input.sampleRate);

    // Root curves the clip lacks read as the identity, so these are usable with each motion
    // source.
    const xform rootPrev = GetXFromValues(constant, prevValues, kRootGroup);
    const xform rootCur = GetXFromValues(constant, values, kRootGroup);
    const xform& startRoot = constant.m_StartX;
    const xform& stopRoot = constant.m_StopX;
    Foot left, right;
    if (human)
    {
        left = {GetXFromValues(constant, values, kLeftFootGroup), GetXFromValues(constant, prevValues, kLeftFootGroup)};
        right = {GetXFromValues(constant, values, kRightFootGroup),
                 GetXFromValues(constant, prevValues, kRightFootGroup)};
    }
    const xform& leftGoalDelta = constant.m_DeltaPose.m_GoalArray[0].m_X;
    const xform& rightGoalDelta = constant.m_DeltaPose.m_GoalArray[1].m_X;

    xform start, stop, cur, prev, relPrev, relCur;
    if (hasMotion)
    {
        start = GetDeltaStartX(constant, kMotionGroup);
        stop = GetDeltaStopX(constant, kMotionGroup);
        cur = GetXFromValues(constant, values, kMotionGroup);
        prev = GetXFromValues(constant, prevValues, kMotionGroup);
        // The body root in the motion's frame: cur composed with relCur gives rootCur back.
        relPrev = RelativeUnscaled(prev, rootPrev);
        relCur = RelativeUnscaled(cur, rootCur);
    }
    else if (hasRoot)
    {
        start = GetDeltaStartX(constant, kRootGroup);
        stop = GetDeltaStopX(constant, kRootGroup);
        cur = rootCur;
        prev = rootPrev;
        // Only heading drives the motion; the body's tilt remains in relPrev and relCur.
        for (xform* x : {&start, &stop, &cur, &prev})
            x->q = YawRotation(x->q);
        if (human && constant.m_HeightFromFeet)
        {
            const auto lowerTo = [](xform& x, float leftY, float rightY) {
                x.t.y = std::fmin(x.t.y, std::fmin(leftY, rightY));
            };
            lowerTo(start, XformCompose(startRoot, constant.m_LeftFootStartX).t.y,
                    XformCompose(startRoot, constant.m_RightFootStartX).t.y);
            // The goal delta leads from the stop pose to the start pose, so the start foot times
            // its inverse gives the stop foot.
            lowerTo(stop,
                    XformCompose(stopRoot, XformCompose(constant.m_LeftFootStartX, Inverse(leftGoalDelta))).t.y,
                    XformCompose(stopRoot, XformCompose(constant.m_RightFootStartX, Inverse(rightGoalDelta))).t.y);
            lowerTo(cur, XformCompose(rootCur, left.cur).t.y, XformCompose(rootCur, right.cur).t.y);
            lowerTo(prev, XformCompose(rootPrev, left.prev).t.y, XformCompose(rootPrev, right.prev).t.y);
        }
        float4 dt{0, constant.m_Level, 0, 0};
        float4 dq = OrientationOffset(constant.m_OrientationOffsetY);
        // Brings the start to m_Level: with a level of 0.1 and a start at 0.9, dt.y is -0.8. The
        // motion drops by 0.8, and the body's height relative to it grows by as much.
        if (constant.m_KeepOriginalPositionY)
            dt.y = constant.m_Level - start.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            dt.x = -start.t.x;
            dt.z = -start.t.z;
        }
        // Undoes the start's yaw first, so the start ends up facing exactly along the orientation
        // offset.
        if (constant.m_KeepOriginalOrientation)
            dq = NormalizeUnguarded(QuaternionMultiply(dq, Conjugate(start.q)));
        const bool keepRotation = constant.m_LoopBlendOrientation;
        const bool keepY = constant.m_LoopBlendPositionY;
        const bool keepXZ = constant.m_LoopBlendPositionXZ;
        // start must go first: the other three are pinned to it and need its value with the offset
        // already applied.
        AccumulateMotionOffset(start, dt, dq, start, keepRotation, keepY, keepXZ);
        for (xform* x : {&stop, &cur, &prev})
            AccumulateMotionOffset(*x, dt, dq, start, keepRotation, keepY, keepXZ);
        out.motionWeightXZ = keepXZ ? 0.0f : 1.0f;
        // Taken after the offsets and pinning, so whatever was removed from the motion shows up in
        // the body instead.
        relPrev = RelativeUnscaled(prev, rootPrev);
        relCur = RelativeUnscaled(cur, rootCur);
    }
    else
    {
        start = generic->startX;
        stop = generic->stopX;
        cur = generic->curX;
        prev = generic->prevX;
        // For a generic sample the root is used as read, without dividing by the motion.
        relPrev = rootPrev;
        relCur = rootCur;
    }
    const bool fromCurves = hasMotion || hasRoot;
    // The short circuit matters: generic may be null when curves supply the motion.
    clipX.hasPosition = fromCurves || generic->hasPosition;
    clipX.hasRotation = fromCurves || generic->hasRotation;

    if (loop && constant.m_LoopBlend)
    {
        const xform relStart = XformInverseCompose(start, startRoot);
        const xform relStop = XformInverseCompose(stop, stopRoot);
        xform mismatch;
        // mismatch leads from the stop pose to the start pose. Applied in proportion to the
        // normalised time, it is nothing at 0 and complete at 1, where the body meets its start
        // pose and the loop closes.
        mismatch.t = QuaternionRotate(Conjugate(relStop.q), relStart.t - relStop.t);
        mismatch.t.w = 0;
        mismatch.q = QuaternionMultiply(Conjugate(relStop.q), relStart.q);
        ApplyFraction(relCur, Fraction(mismatch, normCur));
        // relPrev only serves to place the previous feet, so it needs correcting for humans alone.
        if (human)
        {
            ApplyFraction(relPrev, Fraction(mismatch, normPrev));
            ApplyFraction(left.cur, Fraction(leftGoalDelta, normCur));
            ApplyFraction(right.cur, Fraction(rightGoalDelta, normCur));
            ApplyFraction(left.prev, Fraction(leftGoalDelta, normPrev));
            ApplyFraction(right.prev, Fraction(rightGoalDelta, normPrev));
        }
    }
    if (human)
    {
        for (Foot* foot : {&left, &right})
        {
            // Needs the blended relCur and foot, so it has to follow the loop correction.
            foot->cur = XformCompose(relCur, foot->cur);
            foot->prev = XformCompose(relPrev, foot->prev);
        }
    }

    xform delta;
    if (!loop)
    {
        if (input.prevTime != input.time)
            delta = Step(prev, cur, false);
    }
    else
    {
        // From time 1.9 to 2.1 the cycles go from 1 to 2, one wrap. If a loop travels 2 along z,
        // cur at 0.2 is moved to 2.2, and the step from 1.8 is 0.4 rather than a jump back.
        const int32_t wraps = static_cast<int32_t>(cyclesCur - cyclesPrev);
        delta = Step(prev, ComputeLoopMotionX(cur, start, stop, wraps, input.speed), true);
    }
    if (hasRoot && !hasMotion)
    {
        // Pinned channels are set to exactly 0, so rounding in the step cannot build up into
        // drift.
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
            delta.t.x = delta.t.z = 0;
        delta.q = constant.m_LoopBlendOrientation ? QuaternionIdentity() : YawRotation(delta.q);
    }

    // Stored before accumulation and mirroring: these three stay in the clip's own space, within a
    // single loop.
    clipX.curMotionX = cur;
    clipX.stopMotionX = stop;
    clipX.startMotionX = start;
    // Follows the step, which needs cur within its loop. Speed 0 leaves the direction to the sign
    // of the cycle count.
    if (loop && input.absoluteMotion)
        cur = ComputeLoopMotionX(cur, start, stop, static_cast<int32_t>(cyclesCur), 0);

    // prev and relPrev are left out because nothing below reads them.
    if (human && !notMirrored)
    {
        for (xform* x : {&cur, &start, &stop, &relCur, &delta})
            *x = Mirrored(*x);
        for (Foot* foot : {&left, &right})
        {
            foot->cur = MirroredFoot(foot->cur);
            foot->prev = MirroredFoot(foot->prev);
        }
        // A mirrored left foot plays the part of the right one.
        std::swap(left, right);
    }

    // Converts loops to seconds: 0.25 to 0.5 in a 2 second clip at speed 2 is 0.25 s. Speed 0
    // gives 0 and skips the division.
    out.deltaTime = input.speed == 0 ? 0.0f
                                     : (input.time - input.prevTime) * (constant.m_StopTime - constant.m_StartTime) /
                                           std::fabs(input.speed);
    out.deltaPosition = delta.t;
    out.deltaRotation = delta.q;
    out.leftFootX = left.cur;
    out.rightFootX = right.cur;
    clipX.rootX = relCur;
    clipX.motionX = input.removeStartOffset ? XformInverseCompose(start, cur) : cur;

    // With no time elapsed the foot deltas and speeds keep their initial values, since FootDelta
    // divides by deltaTime.
    if (human && out.deltaTime != 0)
    {
        FootDelta(left, delta, out.deltaTime, out.leftFootDeltaX, out.leftFootSpeedT, out.leftFootSpeedQ);
        FootDelta(right, delta, out.deltaTime, out.rightFootDeltaX, out.rightFootSpeedT, out.rightFootSpeedQ);
    }
}
} // namespace kinetra
