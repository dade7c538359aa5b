/*
 * Does its pose arithmetic in two loops: one over the root and goal transforms, numbered so that
 * one index reaches them all, and one over the scalar values, where ForEachValue feeds each
 * element to a small lambda. Mirroring works on fixed index ranges instead. A weighted blend is
 * spread over calls that share the accumulator: ClearHumanPoseForBlend once, AccumulateHumanPose
 * for each input, then FinishHumanPoseBlend with the sum of the weights. Until that last call the
 * accumulated rotations are plain sums and not unit quaternions. Goal weights, goal hints and
 * look-at data lie outside both loops.
 */
#include "Modules/Animation/kinetra/Human/HumanPose.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"

namespace kinetra
{
namespace HumanPoseDetail
{
constexpr uint32_t kTransformCount = 1 + kGoalCount; // the root, then the goals

// Index 0 is the root and the goals follow in their array order. TransformBit uses the same
// numbering, so the two must change together.
xform& TransformOf(HumanPose& pose, uint32_t index)
{
    return index == 0 ? pose.m_RootX : pose.m_GoalArray[index - 1].m_X;
}
const xform& TransformOf(const HumanPose& pose, uint32_t index)
{
    return index == 0 ? pose.m_RootX : pose.m_GoalArray[index - 1].m_X;
}
// Goal bits do not follow the root bit, because the muscles lie between them: index 0 gives bit 0,
// index 1 gives bit 56 and index 4 gives bit 59.
uint32_t TransformBit(uint32_t index)
{
    return index == 0 ? kMaskRootBit : kMaskFirstGoalBit + index - 1;
}
float* HandValues(HumanPose& pose, uint32_t hand)
{
    return hand == 0 ? pose.m_LeftHandPose.m_DoFArray : pose.m_RightHandPose.m_DoFArray;
}
const float* HandValues(const HumanPose& pose, uint32_t hand)
{
    return hand == 0 ? pose.m_LeftHandPose.m_DoFArray : pose.m_RightHandPose.m_DoFArray;
}
// One bit covers a whole hand, so a mask cannot pick out single finger values.
uint32_t HandBit(uint32_t hand)
{
    return hand == 0 ? kMaskLeftHandBit : kMaskRightHandBit;
}

// Every scalar and translation value of two poses, with or without a mask: f(destination, a, b).
template <class Function>
void ForEachValue(HumanPose& destination, const HumanPose& a, const HumanPose& b, const HumanPoseMask* mask,
                  Function&& f)
{
    // A null mask turns every value on, which lets the unmasked operations share this walk.
    const auto on = [mask](uint32_t bit) { return mask == nullptr || mask->Get(bit); };
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        if (on(kMaskFirstMuscleBit + i))
            f(destination.m_DoFArray[i], a.m_DoFArray[i], b.m_DoFArray[i]);
    for (uint32_t hand = 0; hand < 2; ++hand)
        if (on(HandBit(hand)))
            for (uint32_t i = 0; i < kHandMuscleCount; ++i)
                f(HandValues(destination, hand)[i], HandValues(a, hand)[i], HandValues(b, hand)[i]);
    for (uint32_t i = 0; i < kTranslationDoFCount; ++i)
        if (on(kMaskFirstTranslationBit + i))
        {
            // All four lanes pass through f, w included, under the translation's single bit. The
            // lambdas take a and b by value, so a destination that is also a source is read before
            // it is overwritten.
            float4& d = destination.m_TDoFArray[i];
            const float4& x = a.m_TDoFArray[i];
            const float4& y = b.m_TDoFArray[i];
            f(d.x, x.x, y.x);
            f(d.y, x.y, y.y);
            f(d.z, x.z, y.z);
            f(d.w, x.w, y.w);
        }
}

// Every part whose mask bit is clear back at rest: identity transforms, zero values.
void ResetValuesOutsideMask(HumanPose& pose, const HumanPoseMask& mask)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (!mask.Get(TransformBit(i)))
            TransformOf(pose, i) = xform{};
    for (uint32_t i = 0; i < kBodyMuscleCount; ++i)
        if (!mask.Get(kMaskFirstMuscleBit + i))
            pose.m_DoFArray[i] = 0;
    for (uint32_t hand = 0; hand < 2; ++hand)
        if (!mask.Get(HandBit(hand)))
            for (uint32_t i = 0; i < kHandMuscleCount; ++i)
                HandValues(pose, hand)[i] = 0;
    for (uint32_t i = 0; i < kTranslationDoFCount; ++i)
        if (!mask.Get(kMaskFirstTranslationBit + i))
            pose.m_TDoFArray[i] = float4{};
}

// Mirroring is a reflection of the x axis. A rotation then keeps its x and w lanes and negates y
// and z: a turn about x stays as it is, while a turn about y or z reverses.
constexpr float4 kMirrorPosition{-1, 1, 1, 0};
constexpr float4 kMirrorRotation{1, -1, -1, 1};
// Sign for each muscle on the body's midline, which has no partner to swap with: the first value
// of each triple is kept and the other two are negated.
constexpr float kSpineMirror[9] = {1, -1, -1, 1, -1, -1, 1, -1, -1};
constexpr float kHeadMirror[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};

template <class T> void Exchange(T& a, T& b)
{
    const T kept = a;
    a = b;
    b = kept;
}
template <class T> void ExchangeRanges(T* values, uint32_t first, uint32_t second, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        Exchange(values[first + i], values[second + i]);
}
} // namespace HumanPoseDetail

using namespace HumanPoseDetail;

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word0 = 0xFFFFFFFFu;
    mask.word1 = 0xFFFFFFFFu;
    // The 83 bits fill two words and leave 83 - 64 = 19 for the third, hence 0x7FFFF.
    mask.word2 = 0x7FFFFu;
    return mask;
}

bool IsFullHumanPoseMask(const HumanPoseMask& mask)
{
    // The test is for equality, so a stray bit above the 83rd makes a mask count as partial.
    return mask.word0 == 0xFFFFFFFFu && mask.word1 == 0xFFFFFFFFu && mask.word2 == 0x7FFFFu;
}

bool MaskHasLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.Get(kMaskFirstGoalBit + uint32_t(HumanGoalIndex::kLeftFoot));
}

bool MaskHasRightFootGoal(const HumanPoseMask& mask)
{
    return mask.Get(kMaskFirstGoalBit + uint32_t(HumanGoalIndex::kRightFoot));
}

void InitHumanPose(HumanPose& pose)
{
    // Also overwrites the goal weights, hints and hand extras that ResetHumanPose leaves alone.
    pose = HumanPose{};
}

void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform{};
    pose.m_LookAtPosition = float4{};
    pose.m_LookAtWeight = float4{};
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform{};
    ForEachValue(pose, pose, pose, nullptr, [](float& d, float, float) { d = 0; });
}

void ClearHumanPoseForBlend(HumanPose& pose)
{
    // The rotations start at zero because an identity here would count as one more input of weight
    // 1. The scales start at 1 and stay there, as AccumulateHumanPose does not touch them.
    for (uint32_t i = 0; i < kTransformCount; ++i)
        TransformOf(pose, i) = xform{float4{}, float4{}, float4{1, 1, 1, 1}};
    ForEachValue(pose, pose, pose, nullptr, [](float& d, float, float) { d = 0; });
}

void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly)
{
    if (!musclesOnly)
    {
        destination.m_RootX = source.m_RootX;
        destination.m_LookAtPosition = source.m_LookAtPosition;
        destination.m_LookAtWeight = source.m_LookAtWeight;
        for (uint32_t g = 0; g < kGoalCount; ++g)
            destination.m_GoalArray[g] = source.m_GoalArray[g];
    }
    ForEachValue(destination, source, source, nullptr, [](float& d, float s, float) { d = s; });
}

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // Only this path carries the look-at data and the goals' weights and hints. A partial mask
    // copies just the goal transforms and leaves those fields of destination as they were.
    if (IsFullHumanPoseMask(mask))
    {
        CopyHumanPose(destination, source);
        return;
    }
    for (uint32_t i = 0; i < kTransformCount; ++i)
        if (mask.Get(TransformBit(i)))
            TransformOf(destination, i) = TransformOf(source, i);
    ForEachValue(destination, source, source, &mask, [](float& d, float s, float) { d = s; });
    ResetValuesOutsideMask(destination, mask);
}

void AddHumanPose(HumanPose& destination, const HumanPose& base, const HumanPose& delta)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform& b = TransformOf(base, i);
        const xform& d = TransformOf(delta, i);
        // Built apart from destination because b may refer to the very transform being written.
        xform result;
        // The delta's translation is expressed in the base's frame, so it is scaled and turned by
        // the base before it is added.
        result.t = b.t + RotateVector(b.q, Lanes(b.s, d.t));
        result.q = QuaternionMultiply(b.q, d.q);
        result.s = Lanes(b.s, d.s);
        TransformOf(destination, i) = result;
    }
    ForEachValue(destination, base, delta, nullptr, [](float& d, float a, float b) { d = a + b; });
}

void SubtractHumanPose(HumanPose& destination, const HumanPose& pose, const HumanPose& reference)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform& p = TransformOf(pose, i);
        const xform& r = TransformOf(reference, i);
        xform result;
        // The inverse of AddHumanPose for a reference of unit scale: adding the result back onto
        // reference restores the translation and rotation of pose.
        result.t = RotateVector(Conjugate(r.q), p.t - r.t);
        result.q = QuaternionMultiply(Conjugate(r.q), p.q);
        TransformOf(destination, i) = result;
    }
    ForEachValue(destination, pose, reference, nullptr, [](float& d, float a, float b) { d = a - b; });
}

void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float weight)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const xform& s = TransformOf(source, i);
        xform result;
        result.t = weight * s.t;
        // Scales the tangent of the half angle, not the angle. A 90 degree turn about x, (0.707,
        // 0, 0, 0.707), at weight 0.5 becomes (0.354, 0, 0, 0.707) before normalising, which is
        // about 53 degrees and not 45.
        result.q = NormalizeQuaternion({weight * s.q.x, weight * s.q.y, weight * s.q.z, s.q.w});
        TransformOf(destination, i) = result;
    }
    ForEachValue(destination, source, source, nullptr, [weight](float& d, float s, float) { d = weight * s; });
}

// Midline muscles change sign, limb muscles trade sides without a sign change, and transforms and
// translations are reflected. Goal weights and hints stay with their index, since only m_X is
// exchanged.
void MirrorHumanPose(HumanPose& pose)
{
    for (uint32_t i = 0; i < 9; ++i)
        pose.m_DoFArray[i] *= kSpineMirror[i];
    for (uint32_t i = 0; i < 12; ++i)
        pose.m_DoFArray[9 + i] *= kHeadMirror[i];
    // The arm blocks are 37 to 45 and 46 to 54, the leg blocks 21 to 28 and 29 to 36. The ranges
    // must not overlap, or values would be exchanged twice.
    ExchangeRanges(pose.m_DoFArray, 37, 46, 9);
    ExchangeRanges(pose.m_DoFArray, 21, 29, 8);

    HumanGoal* goals = pose.m_GoalArray;
    Exchange(goals[uint32_t(HumanGoalIndex::kLeftFoot)].m_X, goals[uint32_t(HumanGoalIndex::kRightFoot)].m_X);
    Exchange(goals[uint32_t(HumanGoalIndex::kLeftHand)].m_X, goals[uint32_t(HumanGoalIndex::kRightHand)].m_X);
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        xform& x = goals[g].m_X;
        x.t = Lanes(x.t, kMirrorPosition);
        x.q = Lanes(x.q, kMirrorRotation);
        const bool foot = g < uint32_t(HumanGoalIndex::kLeftHand);
        // Multiplying on the right applies a half turn in the goal's own frame, about y for feet
        // and about z for hands. The reflection reverses that turn, so mirroring a second time
        // cancels it and gives the first rotation back.
        x.q = NormalizeQuaternion(QuaternionMultiply(x.q, foot ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0}));
    }
    pose.m_RootX.t = Lanes(pose.m_RootX.t, kMirrorPosition);
    pose.m_RootX.q = Lanes(pose.m_RootX.q, kMirrorRotation);

    for (uint32_t i = 0; i < kHandMuscleCount; ++i)
        Exchange(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    for (float4& translation : pose.m_TDoFArray)
        translation = Lanes(translation, kMirrorPosition);
    ExchangeRanges(pose.m_TDoFArray, 13, 17, 4);
    ExchangeRanges(pose.m_TDoFArray, 5, 9, 4);
}

void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& pose, float weight)
{
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& a = TransformOf(accumulator, i);
        const xform& p = TransformOf(pose, i);
        a.t = a.t + weight * p.t;
        // q and -q are the same rotation but would cancel in a sum, so the input's sign is matched
        // to what has been gathered so far.
        a.q = a.q + weight * AlignSign(p.q, a.q);
    }
    ForEachValue(accumulator, accumulator, pose, nullptr, [weight](float& d, float a, float p) { d = a + weight * p; });
}

void FinishHumanPoseBlend(HumanPose& accumulator, float weightSum)
{
    // A sum of weights above 1 leaves no rest. The rotations are then just normalised, while
    // translations and values keep their larger sum.
    const float rest = Clamp(1.0f - weightSum, 0.0f, 1.0f);
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        xform& a = TransformOf(accumulator, i);
        // Translations and values need no such step, as missing weight already leaves them nearer
        // zero. For a 90 degree turn about x gathered at weight 0.5, (0.354, 0, 0, 0.354) plus a
        // rest of 0.5 in w gives 45 degrees.
        a.q = NormalizeQuaternion(a.q + float4{0, 0, 0, rest});
    }
}

void ResetHumanPoseOutsideMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ResetValuesOutsideMask(pose, mask);
}

void LerpHumanPoseMasked(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight)
{
    // Written as a negated comparison so that a NaN weight also leaves the pose alone.
    if (!(weight > 0.0f))
        return;
    // Copies outright, so full weight gives other's exact values with no rounding. Unlike
    // CopyHumanPoseMasked, parts outside the mask are kept and not reset.
    if (weight >= 1.0f)
    {
        for (uint32_t i = 0; i < kTransformCount; ++i)
            if (mask.Get(TransformBit(i)))
                TransformOf(pose, i) = TransformOf(other, i);
        ForEachValue(pose, other, other, &mask, [](float& d, float o, float) { d = o; });
        return;
    }
    const float keep = 1.0f - weight;
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Get(TransformBit(i)))
            continue;
        xform& p = TransformOf(pose, i);
        const xform& o = TransformOf(other, i);
        p.t = p.t + weight * (o.t - p.t);
        p.q = NormalizeQuaternion(p.q + weight * (AlignSign(o.q, p.q) - p.q));
        p.s = p.s + weight * (o.s - p.s);
    }
    ForEachValue(pose, pose, other, &mask,
                 [weight, keep](float& d, float p, float o) { d = keep * p + weight * o; });
}

void AddHumanPoseMasked(HumanPose& pose, const HumanPose& other, const HumanPoseMask& mask, float weight)
{
    if (!(weight > 0.0f))
        return;
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Get(TransformBit(i)))
            continue;
        xform& p = TransformOf(pose, i);
        const xform& o = TransformOf(other, i);
        // Must come before the rotation is updated, because the offset is turned by the pose's
        // rotation as it was. The pose's scale is used but not changed, and other's scale is
        // ignored.
        p.t = p.t + RotateVector(p.q, Lanes(weight * o.t, p.s));
        p.q = QuaternionMultiply(p.q, NormalizeQuaternion({weight * o.q.x, weight * o.q.y, weight * o.q.z, o.q.w}));
    }
    ForEachValue(pose, pose, other, &mask, [weight](float& d, float p, float o) { d = p + weight * o; });
}
} // namespace kinetra
