/*
 * Combines root motion records, either as a weighted sum or pairwise. A sum runs in a fixed order:
 * ClearRootMotionOutput zeroes the accumulator, AddWeightedRootMotionOutput is called once per
 * source, and NormalizeRootMotionOutput finishes with the total of the weights used;
 * BlendRootMotionOutput instead moves one record toward another in a single call. Processed
 * decides from the human flag and the mask which groups a call touches, and ForFeet applies one
 * operation to the chosen feet. None of these combining functions writes deltaTime, so the
 * velocity functions use whatever the caller has put there.
 */
#include "Modules/Animation/kinetra/RootMotionOutput.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"

namespace kinetra
{
namespace RootMotionOutputDetail
{
constexpr float kHalfPi = 1.5707964f;

// Adds w b to a, with b's sign flipped when dot(a, b) has its sign bit set (negative or -0), so
// opposite signs of the same rotation add up instead of cancelling.
float4 AddAligned(const float4& a, const float4& b, float w)
{
    return SignBitSet(Dot(a, b)) ? a - w * b : a + w * b;
}
float4 Lerp(const float4& a, const float4& b, float w)
{
    return a + w * (b - a);
}
float Lerp(float a, float b, float w)
{
    return a + (b - a) * w;
}
float4 LerpRotation(const float4& a, const float4& b, float w)
{
    // Without the flip, halfway between (0, 0, 0, 1) and (0, 0, 0, -1), which are the same
    // rotation, would be a zero quaternion with no direction to normalise; with it the result is
    // (0, 0, 0, 1).
    const float4 aligned = SignBitSet(Dot(a, b)) ? -1.0f * b : b;
    return NormalizeUnguarded(a + w * (aligned - a));
}
float Max(float a, float b)
{
    return a < b ? b : a;
}

// The rotation starts at zero rather than identity, since an identity start would count as an
// extra source of weight 1 in the sum.
xform Accumulator()
{
    xform x;
    x.q = {};
    return x;
}
// Scale is not summed, so an accumulator keeps the unit scale it got from Accumulator.
void AddX(xform& accumulator, const xform& source, float w)
{
    accumulator.t = accumulator.t + w * source.t;
    accumulator.q = AddAligned(accumulator.q, source.q, w);
}
void BlendX(xform& a, const xform& b, float w)
{
    a.t = Lerp(a.t, b.t, w);
    a.q = LerpRotation(a.q, b.q, w);
    a.s = Lerp(a.s, b.s, w);
}

// The groups a call processes.
struct Groups
{
    bool root;
    bool leftFoot;
    bool rightFoot;
    bool human;
};
// A non-human record has its root processed whatever the mask says; a foot needs both the human
// flag and its goal in the mask.
Groups Processed(bool human, const HumanPoseMask& mask)
{
    return {!human || mask.Get(kMaskRootBit), human && MaskHasLeftFootGoal(mask), human && MaskHasRightFootGoal(mask),
            human};
}

struct FootFields
{
    xform RootMotionOutput::* x;
    xform RootMotionOutput::* deltaX;
    float RootMotionOutput::* speedT;
    float RootMotionOutput::* speedQ;
};
constexpr FootFields kLeftFoot{&RootMotionOutput::leftFootX, &RootMotionOutput::leftFootDeltaX,
                               &RootMotionOutput::leftFootSpeedT, &RootMotionOutput::leftFootSpeedQ};
constexpr FootFields kRightFoot{&RootMotionOutput::rightFootX, &RootMotionOutput::rightFootDeltaX,
                                &RootMotionOutput::rightFootSpeedT, &RootMotionOutput::rightFootSpeedQ};

template <class Operation> void ForFeet(const Groups& groups, const Operation& operation)
{
    if (groups.leftFoot)
        operation(kLeftFoot);
    if (groups.rightFoot)
        operation(kRightFoot);
}

void InitKeepingWeights(RootMotionOutput& record)
{
    record.deltaTime = 0;
    record.deltaPosition = {};
    record.deltaRotation = QuaternionIdentity();
    record.leftFootX = xform();
    record.rightFootX = xform();
    record.leftFootDeltaX = xform();
    record.rightFootDeltaX = xform();
    record.leftFootSpeedT = record.leftFootSpeedQ = record.rightFootSpeedT = record.rightFootSpeedQ = 0;
    record.motionX = xform();
}
} // namespace RootMotionOutputDetail

void InitRootMotionOutput(RootMotionOutput& record)
{
    RootMotionOutputDetail::InitKeepingWeights(record);
    record.gravityWeight = 0;
    record.motionWeightXZ = 0;
}

void ResetRootMotionOutput(RootMotionOutput& record)
{
    RootMotionOutputDetail::InitKeepingWeights(record);
}

void ClearRootMotionOutput(RootMotionOutput& record, bool human)
{
    using namespace RootMotionOutputDetail;
    record.deltaPosition = {};
    record.deltaRotation = {};
    record.gravityWeight = 0;
    record.motionX = Accumulator();
    // The foot fields and the XZ weight of a non-human record keep their old values.
    if (!human)
        return;
    record.leftFootX = record.rightFootX = record.leftFootDeltaX = record.rightFootDeltaX = Accumulator();
    record.motionWeightXZ = 0;
    record.leftFootSpeedT = record.leftFootSpeedQ = record.rightFootSpeedT = record.rightFootSpeedQ = 0;
}

void CopyRootMotionOutput(RootMotionOutput& destination, const RootMotionOutput& source, bool human,
                          const HumanPoseMask& mask)
{
    using namespace RootMotionOutputDetail;
    const Groups groups = Processed(human, mask);
    if (groups.root)
    {
        destination.deltaPosition = source.deltaPosition;
        destination.deltaRotation = source.deltaRotation;
        destination.gravityWeight = source.gravityWeight;
        destination.motionX = source.motionX;
    }
    if (!human)
        return;
    ForFeet(groups, [&](const FootFields& foot) {
        destination.*foot.x = source.*foot.x;
        destination.*foot.deltaX = source.*foot.deltaX;
        destination.*foot.speedT = source.*foot.speedT;
        destination.*foot.speedQ = source.*foot.speedQ;
    });
    // The XZ weight belongs to no masked group: a human record copies it even when the mask
    // excludes the root and both feet. The add, normalise and blend functions treat it the same
    // way.
    destination.motionWeightXZ = source.motionWeightXZ;
}

void AddWeightedRootMotionOutput(RootMotionOutput& accumulator, const RootMotionOutput& source, bool human,
                                 const HumanPoseMask& mask, float weight)
{
    using namespace RootMotionOutputDetail;
    const Groups groups = Processed(human, mask);
    if (groups.root)
    {
        accumulator.deltaPosition = accumulator.deltaPosition + weight * source.deltaPosition;
        accumulator.deltaRotation = AddAligned(accumulator.deltaRotation, source.deltaRotation, weight);
        accumulator.gravityWeight += weight * source.gravityWeight;
        AddX(accumulator.motionX, source.motionX, weight);
    }
    if (!human)
        return;
    ForFeet(groups, [&](const FootFields& foot) {
        AddX(accumulator.*foot.x, source.*foot.x, weight);
        AddX(accumulator.*foot.deltaX, source.*foot.deltaX, weight);
        accumulator.*foot.speedT = Max(accumulator.*foot.speedT, source.*foot.speedT);
        accumulator.*foot.speedQ = Max(accumulator.*foot.speedQ, source.*foot.speedQ);
    });
    accumulator.motionWeightXZ += weight * source.motionWeightXZ;
}

void NormalizeRootMotionOutput(RootMotionOutput& accumulator, bool human, const HumanPoseMask& mask,
                               const float* weightSum)
{
    using namespace RootMotionOutputDetail;
    const float sum = *weightSum;
    // With a weight sum of 0.25 the missing 0.75 is added to w as an identity share, so a partly
    // weighted turn is damped toward no turn. A sum of 0 leaves exactly the identity, and for a
    // sum above 1 the clamp adds nothing.
    const float4 missing{0, 0, 0, Clamp(1.0f - sum, 0.0f, 1.0f)};
    const Groups groups = Processed(human, mask);
    if (groups.root)
    {
        accumulator.deltaRotation = NormalizeUnguarded(accumulator.deltaRotation + missing);
        // Dividing gives the average over the sources: 0.3 gathered at a sum of 0.5 becomes 0.6.
        // At a sum of 0 the division is skipped and the accumulated value stays.
        if (sum > 0)
            accumulator.gravityWeight /= sum;
        accumulator.motionX.q = NormalizeUnguarded(accumulator.motionX.q + missing);
    }
    if (!human)
        return;
    ForFeet(groups, [&](const FootFields& foot) {
        (accumulator.*foot.x).q = NormalizeUnguarded((accumulator.*foot.x).q + missing);
        (accumulator.*foot.deltaX).q = NormalizeUnguarded((accumulator.*foot.deltaX).q + missing);
    });
    if (sum > 0)
        accumulator.motionWeightXZ /= sum;
}

void BlendRootMotionOutput(RootMotionOutput& a, const RootMotionOutput& b, bool human, const HumanPoseMask& mask,
                           float weight)
{
    using namespace RootMotionOutputDetail;
    // Written as a negation so that NaN also takes the copy. The copy replaces the foot speeds
    // with b's, whereas the path below keeps the larger of the two at whatever weight.
    if (!(weight < 1.0f))
    {
        CopyRootMotionOutput(a, b, human, mask);
        return;
    }
    const Groups groups = Processed(human, mask);
    if (groups.root)
    {
        a.deltaPosition = Lerp(a.deltaPosition, b.deltaPosition, weight);
        a.deltaRotation = LerpRotation(a.deltaRotation, b.deltaRotation, weight);
        a.gravityWeight = Lerp(a.gravityWeight, b.gravityWeight, weight);
        BlendX(a.motionX, b.motionX, weight);
    }
    if (!human)
        return;
    ForFeet(groups, [&](const FootFields& foot) {
        BlendX(a.*foot.x, b.*foot.x, weight);
        BlendX(a.*foot.deltaX, b.*foot.deltaX, weight);
        a.*foot.speedT = Max(a.*foot.speedT, b.*foot.speedT);
        a.*foot.speedQ = Max(a.*foot.speedQ, b.*foot.speedQ);
    });
    a.motionWeightXZ = Lerp(a.motionWeightXZ, b.motionWeightXZ, weight);
}

xform GetDeltaX(const RootMotionOutput& record)
{
    xform x;
    x.t = record.deltaPosition;
    x.q = record.deltaRotation;
    return x;
}

void SetDeltaX(RootMotionOutput& record, const xform& x)
{
    record.deltaPosition = x.t;
    record.deltaRotation = x.q;
}

float4 GetAverageVelocity(const RootMotionOutput& record)
{
    if (record.deltaTime == 0)
        return {};
    return (1.0f / record.deltaTime) * record.deltaPosition;
}

float4 GetAverageAngularVelocity(const RootMotionOutput& record)
{
    using namespace RootMotionOutputDetail;
    if (record.deltaTime == 0)
        return {};
    const float4 q = NormalizeUnguarded(record.deltaRotation);
    const float o = Length3(q);
    // Without a turn there is no axis, and the divisions by o below would not be defined.
    if (o == 0)
        return {};
    // o is the sine of the half angle and the root its cosine, so r is the tangent. At o = 1 r
    // becomes infinite, and the fold below then works from 1 / r = 0.
    const float r = o / SquareRoot(1.0f - o * o);
    // r is not negative, so the half angle is the polynomial arctangent, folded beyond 1.
    const float halfAngle = r > 1.0f ? kHalfPi - PolyAtan(1.0f / r) : PolyAtan(r);
    // Dividing by o turns the vector part into a unit axis. A 90 degree turn about y in 0.5 s has
    // q = (0, 0.7071, 0, 0.7071), so o is 0.7071, r is 1, the half angle is 0.7854 and the result
    // is about 3.14 radians per second around y.
    return (2.0f * halfAngle / o / record.deltaTime) * Vector3(q);
}
} // namespace kinetra
