/*
 * Evaluates constraint records into new local positions, rotations and scales. A batch row walks
 * its range of records; each record has its source weights summed and, with several sources,
 * divided by that sum, and then goes to the evaluator of its kind. The evaluators combine the
 * sources in world space, convert to the target's parent space, blend from the at-rest value by
 * the constraint's weight and keep the current value on masked-out axes. Results and flags go to
 * the batch's arrays, not into the hierarchy, which is only read here. The math helpers at the top
 * use polynomial approximations of sine, log2 and exp2.
 */
#include "Modules/Animation/Constraints/ConstraintJob.h"

#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformSlotMath.h"
#include "Runtime/Math/EulerConversion.h"

#include <cmath>
#include <cstring>

using kinetra::float4;

namespace ConstraintMath
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kInverseTwoPi = 0.15915494f;
constexpr float kRoundingBias = 8388608.0f; // 2^23: adding and subtracting it rounds to an integer
// Factors of y, y^3, y^5, y^7 and y^9 in SinePolynomial.
constexpr float kSine1 = 6.283185f;
constexpr float kSine2 = -41.34166f;
constexpr float kSine3 = 81.60182f;
constexpr float kSine4 = -76.56862f;
constexpr float kSine5 = 39.657032f;
// Compared with squared lengths, so vectors up to 1e-15 long count as zero.
constexpr float kZeroLengthSquared = 1e-30f;

float NearestInteger(float x)
{
    // Floats from 2^23 up have no fraction bits, so the sum is rounded to an integer: 2.6 becomes
    // 8388611 and then 3. The bias takes the sign of x so that negative values work too. Without
    // volatile the two operations could be folded back to x.
    const float bias = std::copysign(kRoundingBias, x);
    volatile float biased = x + bias; // the rounding lives in this store
    return biased - bias;
}

// sin(2 pi y) for y in [-0.25, 0.25].
float SinePolynomial(float y)
{
    const float y2 = y * y;
    const float y4 = y2 * y2;
    const float y8 = y4 * y4;
    return y * (kSine1 + y2 * kSine2 + y4 * (kSine3 + y2 * kSine4) + y8 * kSine5);
}

void HalfAngleCosineSine(float angle, float& cosine, float& sine)
{
    // The angle becomes turns of the half angle. The distance to the nearest integer lies in 0 to
    // 0.5, so the polynomial's argument stays within -0.25 to 0.25. The sine is the cosine a
    // quarter turn earlier. For angle pi, turns is 0.25: the cosine gets argument 0 and gives 0,
    // the sine gets 0.25 and gives 1.
    const float turns = angle * 0.5f * kInverseTwoPi;
    cosine = SinePolynomial(0.25f - std::fabs(turns - NearestInteger(turns)));
    const float shifted = turns - 0.25f;
    sine = SinePolynomial(0.25f - std::fabs(shifted - NearestInteger(shifted)));
}
} // namespace

float4 EulerRadiansToQuaternion(const Vector3f& radians)
{
    float cx, sx, cy, sy, cz, sz;
    HalfAngleCosineSine(radians.x, cx, sx);
    HalfAngleCosineSine(radians.y, cy, sy);
    HalfAngleCosineSine(radians.z, cz, sz);
    // The product y * x * z: a vector is turned about z first, then x, then y. MaskRotation relies
    // on this matching the ZXY order it extracts angles with.
    return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

float4 EulerDegreesToQuaternion(const Vector3f& degrees)
{
    return EulerRadiansToQuaternion(
        Vector3f(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians));
}

float4 NormalizeDirection(const float4& v)
{
    // A zero vector stays zero instead of dividing by zero; EvaluateAim tests for that result.
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (lengthSquared <= kZeroLengthSquared)
        return {0, 0, 0, 0};
    const float inverse = kinetra::ReciprocalSquareRoot(lengthSquared);
    return {v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}

float4 NormalizeRotation(const float4& q)
{
    // A zero quaternion is no rotation, so it becomes the identity. FromToQuaternion relies on
    // this for zero directions.
    const float lengthSquared = kinetra::Dot(q, q);
    if (lengthSquared <= kZeroLengthSquared)
        return kinetra::QuaternionIdentity();
    return kinetra::ReciprocalSquareRoot(lengthSquared) * q;
}

namespace
{
float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float4 Cross(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
} // namespace

float4 FromToQuaternion(const float4& from, const float4& to)
{
    const float4 a = NormalizeDirection(from);
    const float4 b = NormalizeDirection(to);
    const float d = Dot3(a, b);
    if (d >= 1.0f)
        return kinetra::QuaternionIdentity();
    // For opposite directions the cross product below vanishes, so a half turn about an axis
    // perpendicular to a is returned. The x axis is tried first, and y when a lies along x. From
    // (0, 0, 1) to (0, 0, -1) gives (0, -1, 0, 0).
    if (d <= -0.999999f)
    {
        float4 axis = Cross({1, 0, 0, 0}, a);
        if (Dot3(axis, axis) <= 1e-6f)
            axis = Cross({0, 1, 0, 0}, a);
        const float lengthSquared = Dot3(axis, axis);
        if (lengthSquared <= kZeroLengthSquared)
            return kinetra::QuaternionIdentity();
        const float inverse = kinetra::ReciprocalSquareRoot(lengthSquared);
        return {axis.x * inverse, axis.y * inverse, axis.z * inverse, 0.0f};
    }
    const float4 c = Cross(a, b);
    // The vector part has length sin(t) and w is 1 + cos(t), which normalises to the half-angle
    // quaternion. From x to y gives (0, 0, 1, 1), then (0, 0, 0.707, 0.707). If a or b is zero,
    // everything here is 0 and the result is the identity.
    return NormalizeRotation({c.x, c.y, c.z, d + std::sqrt(Dot3(a, a) * Dot3(b, b))});
}

float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Splits x into 2^exponent * m with m in [1, 2) and approximates log2(m) by a cubic that is 0
    // at m = 1 and about 1 at m = 2, so the pieces join. For x = 6: exponent 2, f = 0.5, result
    // about 2.585. The sign bit is ignored and 0 gives -127, so callers handle both.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xff) - 127;
    const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof(m));
    const float f = m - 1.0f;
    return static_cast<float>(exponent) + f * 1.4379071f + f * f * (f * 0.19438113f - 0.6322882f);
}

float FastExp2(float y)
{
    // Rounds down, since trunc goes towards zero: y = -1.25 gives whole = -2 and f = 0.75, keeping
    // f in [0, 1) for the polynomial.
    float whole = std::trunc(y);
    if (whole > y)
        whole -= 1.0f;
    const float f = y - whole;
    // The biased exponent is written straight into the float's bits. Results below 2^-126 become 0
    // and those from 2^128 up become infinity.
    const int32_t biased = static_cast<int32_t>(whole) + 127;
    float power = 0.0f;
    if (biased >= 255)
        power = INFINITY;
    else if (biased > 0)
    {
        const uint32_t bits = static_cast<uint32_t>(biased) << 23;
        std::memcpy(&power, &bits, sizeof(power));
    }
    return power * (1.0f + f * 0.6822701f + f * f * 0.31772992f);
}
} // namespace ConstraintMath

namespace ConstraintJobCpp
{
using namespace ConstraintMath;

float4 Load(const Vector4f& v)
{
    return {v.x, v.y, v.z, v.w};
}
float4 Load(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}
float4 Load(const Vector3f& v)
{
    return {v.x, v.y, v.z, 0.0f};
}
Vector3f ToVector3f(const float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToQuaternionf(const float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
float4 Mul(const float4& a, const float4& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
float4 Negate(const float4& a)
{
    return {-a.x, -a.y, -a.z, -a.w};
}
float4 Lerp(const float4& a, const float4& b, float t)
{
    return a + t * (b - a);
}

float4 Rotate(const float4& q, const float4& v)
{
    const float4 p{v.x, v.y, v.z, 0.0f};
    const float4 r = kinetra::QuaternionMultiply(kinetra::QuaternionMultiply(q, p), kinetra::Conjugate(q));
    return {r.x, r.y, r.z, v.w};
}

float SignOf(float v)
{
    // Reads the sign bit, so the result is never 0, which would wipe out quaternion components in
    // WorldRotation; negative zero gives -1.
    return std::signbit(v) ? -1.0f : 1.0f;
}

const TransformTRS& Local(const TransformAccess& access, int32_t slot)
{
    return access.hierarchy->localTRS[slot];
}

float4 WorldPosition(const TransformAccess& access)
{
    const TransformHierarchy& h = *access.hierarchy;
    int32_t slot = static_cast<int32_t>(access.index);
    // Starts from the slot's own position and applies scale, rotation and translation of one
    // ancestor after another until the parent slot is negative. A child at x = 1 under a parent at
    // x = 10 with scale 2 ends at 12. The slot's own rotation and scale play no part.
    float4 p = Load(h.localTRS[slot].position);
    for (slot = h.parentSlot[slot]; slot >= 0; slot = h.parentSlot[slot])
        p = Rotate(Load(h.localTRS[slot].rotation), Mul(Load(h.localTRS[slot].scale), p)) + Load(h.localTRS[slot].position);
    return p;
}

float4 WorldRotation(const TransformAccess& access)
{
    const TransformHierarchy& h = *access.hierarchy;
    int32_t slot = static_cast<int32_t>(access.index);
    float4 q = Load(h.localTRS[slot].rotation);
    for (slot = h.parentSlot[slot]; slot >= 0; slot = h.parentSlot[slot])
    {
        const Vector4f& s = h.localTRS[slot].scale;
        const float sx = SignOf(s.x), sy = SignOf(s.y), sz = SignOf(s.z);
        // An ancestor with negative scale mirrors the rotations below it. For scale (-1, 1, 1) the
        // x component stays and y and z change sign, which reverses turns about y and z. The size
        // of the scale does not matter.
        q = {q.x * sy * sz, q.y * sx * sz, q.z * sx * sy, q.w};
        q = kinetra::QuaternionMultiply(Load(h.localTRS[slot].rotation), q);
    }
    return q;
}

struct Matrix3
{
    float m[3][3]; // row, column
};

Matrix3 RotationScale(const float4& q, const float4& s)
{
    const float4 columns[3] = {Rotate(q, {1, 0, 0, 0}), Rotate(q, {0, 1, 0, 0}), Rotate(q, {0, 0, 1, 0})};
    const float scales[3] = {s.x, s.y, s.z};
    Matrix3 r;
    for (int c = 0; c < 3; ++c)
    {
        r.m[0][c] = columns[c].x * scales[c];
        r.m[1][c] = columns[c].y * scales[c];
        r.m[2][c] = columns[c].z * scales[c];
    }
    return r;
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

float4 WorldScaleLossy(const TransformAccess& access)
{
    const TransformHierarchy& h = *access.hierarchy;
    int32_t slot = static_cast<int32_t>(access.index);
    Matrix3 m = RotationScale(Load(h.localTRS[slot].rotation), Load(h.localTRS[slot].scale));
    for (slot = h.parentSlot[slot]; slot >= 0; slot = h.parentSlot[slot])
        m = Multiply(RotationScale(Load(h.localTRS[slot].rotation), Load(h.localTRS[slot].scale)), m);
    // Takes the world rotation back out of the full matrix and keeps only the diagonal, so shear
    // is dropped. Under a parent scaled (2, 1, 1), a child turned 90 degrees about z gets (1, 2,
    // 1): its y axis lies along the parent's x.
    const float4 w = WorldRotation(access);
    const float4 axes[3] = {Rotate(w, {1, 0, 0, 0}), Rotate(w, {0, 1, 0, 0}), Rotate(w, {0, 0, 1, 0})};
    float diagonal[3];
    for (int i = 0; i < 3; ++i)
        diagonal[i] = axes[i].x * m.m[0][i] + axes[i].y * m.m[1][i] + axes[i].z * m.m[2][i];
    return {diagonal[0], diagonal[1], diagonal[2], 0.0f};
}

bool HasParent(const TransformAccess& target)
{
    return target.hierarchy->parentSlot[target.index] >= 0;
}
TransformAccess ParentOf(const TransformAccess& target)
{
    // Needs HasParent first: a root's negative parent slot would turn into a huge unsigned index.
    return {target.hierarchy, static_cast<uint32_t>(target.hierarchy->parentSlot[target.index])};
}

float4 PointToParentSpace(const TransformAccess& target, const float4& point)
{
    const TransformAccess parent = ParentOf(target);
    return Load(InverseTransformPoint(*parent.hierarchy, static_cast<int32_t>(parent.index), ToVector3f(point)));
}

float4 RotationToParentSpace(const TransformAccess& target, const float4& rotation)
{
    return Load(InverseTransformRotation(ParentOf(target), ToQuaternionf(rotation)));
}

// Divides by the local scale of every ancestor; a component below 1e-9 in magnitude gives 0.
float4 InverseTransformScale(const TransformAccess& target, const float4& scale)
{
    const TransformHierarchy& h = *target.hierarchy;
    float values[3] = {scale.x, scale.y, scale.z};
    for (int32_t slot = h.parentSlot[target.index]; slot >= 0; slot = h.parentSlot[slot])
    {
        const float divisors[3] = {h.localTRS[slot].scale.x, h.localTRS[slot].scale.y, h.localTRS[slot].scale.z};
        for (int i = 0; i < 3; ++i)
            values[i] = std::fabs(divisors[i]) < 1e-9f ? 0.0f : values[i] / divisors[i];
    }
    return {values[0], values[1], values[2], scale.w};
}

float4 MaskAxes(const float4& constrained, const float4& current, int32_t mask)
{
    // Bits 1, 2 and 4 select x, y and z. Mask 5 takes x and z from the constraint and leaves y as
    // it is.
    return {(mask & 1) != 0 ? constrained.x : current.x, (mask & 2) != 0 ? constrained.y : current.y,
            (mask & 4) != 0 ? constrained.z : current.z, constrained.w};
}

float4 MaskRotation(const float4& rotation, const float4& current, int32_t mask)
{
    // Axes are masked as Euler angles in radians, because a single quaternion component does not
    // belong to a single axis. The rotation makes this round trip even when the mask selects every
    // axis.
    const Vector3f constrained = QuaternionToEuler(ToQuaternionf(rotation), EulerOrder::ZXY);
    const Vector3f kept = QuaternionToEuler(ToQuaternionf(current), EulerOrder::ZXY);
    return EulerRadiansToQuaternion(Vector3f((mask & 1) != 0 ? constrained.x : kept.x,
                                             (mask & 2) != 0 ? constrained.y : kept.y,
                                             (mask & 4) != 0 ? constrained.z : kept.z));
}

float4 BlendRotationFromRest(const ConstraintJobData& record, float4 rotation)
{
    const float4 rest = EulerDegreesToQuaternion(record.atRestRotation);
    // q and -q are the same rotation; flipping the sign blends along the shorter arc. It also
    // keeps the lerp of two unit quaternions at least 0.707 long for weights from 0 to 1, so it
    // can be normalised without a guard.
    if (kinetra::Dot(rest, rotation) < 0.0f)
        rotation = Negate(rotation);
    return kinetra::NormalizeUnguarded(Lerp(rest, rotation, record.weight));
}

// First-taken normalised lerp of the rotations with their normalised weights.
template <class RotationOf> float4 BlendRotations(const float* weights, size_t count, RotationOf rotationOf)
{
    float4 blended = kinetra::QuaternionIdentity();
    bool first = true;
    for (size_t j = 0; j < count; ++j)
    {
        const float w = weights[j];
        if (w < 1e-6f)
            continue;
        float4 v = rotationOf(j);
        if (kinetra::Dot(blended, v) < 0.0f)
            v = Negate(v);
        // The first source taken replaces the identity outright; later ones are blended in by
        // their own weight, so the order of the sources affects the result. If all weights are
        // below 1e-6, the identity is returned.
        blended = first ? v : Lerp(blended, v, w);
        first = false;
        blended = kinetra::NormalizeUnguarded(blended);
    }
    return NormalizeRotation(blended);
}

float4 WeightedSourcePosition(const ConstraintJobData& record, const float* weights)
{
    float4 sum{0, 0, 0, 0};
    for (size_t j = 0; j < record.sources.size(); ++j)
        sum = sum + weights[j] * WorldPosition(record.sources[j]);
    return sum;
}

// Views of data owned by EvaluateConstraintRecord and its caller, valid for one evaluation only.
struct Evaluation
{
    const ConstraintJobData& record;
    const float* weights; // normalised, one per source
    float total;          // raw weight total
    ConstraintLocalResult& result;
    const TransformTRS& current;
};

void EvaluatePosition(const Evaluation& e)
{
    const ConstraintJobData& r = e.record;
    float4 p = WeightedSourcePosition(r, e.weights);
    if (HasParent(r.target))
        p = PointToParentSpace(r.target, p);
    // Added after the conversion, so the offset is in the parent's axes, and before the lerp, so
    // it fades with the weight: rest 0, source 4, offset 2 and weight 0.5 give 3.
    p = p + Load(r.translationOffset);
    p = Lerp(Load(r.atRestTranslation), p, r.weight);
    e.result.position = MaskAxes(p, Load(e.current.position), r.translationAxes);
}

void EvaluateRotation(const Evaluation& e)
{
    const ConstraintJobData& r = e.record;
    float4 u = BlendRotations(e.weights, r.sources.size(), [&](size_t j) { return WorldRotation(r.sources[j]); });
    if (HasParent(r.target))
        u = RotationToParentSpace(r.target, u);
    // Multiplied on the right, so the offset turns about the axes of the blended rotation rather
    // than the parent's.
    float4 rotation = kinetra::QuaternionMultiply(u, EulerDegreesToQuaternion(r.rotationOffset));
    rotation = BlendRotationFromRest(r, rotation);
    e.result.rotation = MaskRotation(rotation, Load(e.current.rotation), r.rotationAxes);
}

// sign(v) * |v|^exponent per component, the power through the fast log2 and exp2.
float SignedPower(float v, float exponent)
{
    // FastLog2 gives -127 for 0, which with exponent 0.5 would yield a tiny power instead of 0.
    // The clamp below ends at -127, where FastExp2 gives exactly 0.
    if (v == 0.0f)
        return 0.0f;
    const float magnitude = FastExp2(std::fmax(exponent * FastLog2(std::fabs(v)), -127.0f));
    return v < 0.0f ? -magnitude : magnitude;
}

float FiniteOrOne(float v)
{
    return std::isfinite(v) ? v : 1.0f;
}

void EvaluateScale(const Evaluation& e)
{
    const ConstraintJobData& r = e.record;
    // A weighted geometric mean: each source's scale is raised to its share of the raw total and
    // multiplied in. Scales 4 and 1 with equal weights give 2 * 1 = 2. Signs multiply as well, so
    // two mirrored sources cancel out.
    float w[3] = {1, 1, 1};
    for (size_t j = 0; j < r.sources.size(); ++j)
    {
        const float4 lossy = WorldScaleLossy(r.sources[j]);
        const float exponent = r.sourceWeights[j] / e.total;
        const float l[3] = {lossy.x, lossy.y, lossy.z};
        for (int i = 0; i < 3; ++i)
            w[i] *= SignedPower(l[i], exponent);
    }
    float4 scale{w[0], w[1], w[2], 0.0f};
    if (HasParent(r.target))
        scale = InverseTransformScale(r.target, scale);
    const float k = static_cast<float>(r.sources.size());
    const bool oddCount = r.sources.size() % 2 != 0;
    const float o[3] = {r.scaleOffset.x, r.scaleOffset.y, r.scaleOffset.z};
    float values[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i)
    {
        // The offset is raised to source count / weight total, which is 1 when the raw weights
        // average 1. Its minus sign survives only for an odd number of sources: -2 with two
        // sources of weight 1 multiplies by 2. A product that is not finite is replaced by 1
        // before the blend.
        const float sign = o[i] == 0.0f ? 0.0f : (o[i] < 0.0f && oddCount ? -1.0f : 1.0f);
        const float magnitude = o[i] == 0.0f ? 0.0f : FastExp2(std::fmax((k / e.total) * FastLog2(std::fabs(o[i])), -127.0f));
        values[i] = FiniteOrOne(values[i] * sign * magnitude);
    }
    scale = Lerp(Load(r.atRestScale), {values[0], values[1], values[2], 0.0f}, r.weight);
    e.result.scale = MaskAxes(scale, Load(e.current.scale), r.scaleAxes);
}

void EvaluateParent(const Evaluation& e)
{
    const ConstraintJobData& r = e.record;
    const size_t count = r.sources.size();
    float4 p{0, 0, 0, 0};
    for (size_t j = 0; j < count; ++j)
    {
        // The offset is turned by the source's rotation but not scaled by it. The offset arrays
        // are indexed like sources and must be at least as long.
        const float4 offset = Rotate(WorldRotation(r.sources[j]), Load(r.sourceTranslationOffsets[j]));
        p = p + e.weights[j] * (WorldPosition(r.sources[j]) + offset);
    }
    float4 rotation = BlendRotations(e.weights, count, [&](size_t j) {
        const float4 offset = NormalizeRotation(EulerDegreesToQuaternion(r.sourceRotationOffsets[j]));
        return kinetra::QuaternionMultiply(WorldRotation(r.sources[j]), offset);
    });
    if (HasParent(r.target))
    {
        // Both go to parent space before the rest blend, because the at-rest values are local.
        p = PointToParentSpace(r.target, p);
        rotation = RotationToParentSpace(r.target, rotation);
    }
    p = Lerp(Load(r.atRestTranslation), p, r.weight);
    e.result.position = MaskAxes(p, Load(e.current.position), r.translationAxes);
    rotation = BlendRotationFromRest(r, rotation);
    e.result.rotation = MaskRotation(rotation, Load(e.current.rotation), r.rotationAxes);
}

float4 WorldUpDirection(const ConstraintJobData& r, const float4& targetPosition)
{
    // Without an object, kObjectUp aims up at the world origin and kObjectRotationUp uses the
    // vector unrotated. A zero result means no roll. The length is arbitrary; the caller
    // normalises.
    const bool hasObject = !r.worldUpObject.IsNull();
    switch (static_cast<ConstraintWorldUpMode>(r.worldUpMode))
    {
        case ConstraintWorldUpMode::kObjectUp:
            return (hasObject ? WorldPosition(r.worldUpObject) : float4{0, 0, 0, 0}) - targetPosition;
        case ConstraintWorldUpMode::kObjectRotationUp:
            return hasObject ? Rotate(WorldRotation(r.worldUpObject), r.worldUpVector) : r.worldUpVector;
        case ConstraintWorldUpMode::kVector:
            return r.worldUpVector;
        case ConstraintWorldUpMode::kNone:
            return {0, 0, 0, 0};
        default:
            return {0, 1, 0, 0};
    }
}

// The up direction projected on the plane perpendicular to the aim direction.
float4 ProjectOnAimPlane(const float4& aim, const float4& up)
{
    // The double cross product points opposite to the projected up: aim (0, 0, 1) and up (0, 1, 0)
    // give (0, -1, 0). Both vectors given to the roll pass through here, so the sign cancels. An
    // up parallel to the aim gives zero.
    return NormalizeDirection(Cross(aim, NormalizeDirection(Cross(aim, up))));
}

void EvaluateAim(const Evaluation& e)
{
    const ConstraintJobData& r = e.record;
    const float4 targetPosition = WorldPosition(r.target);
    const float4 direction = NormalizeDirection(WeightedSourcePosition(r, e.weights) - targetPosition);
    const float4 aim = NormalizeDirection(r.aimVector);
    float4 world = kinetra::QuaternionIdentity();
    // With the target right on the weighted source position, or with a zero aim vector, there is
    // no direction to aim in and world stays the identity.
    if (Dot3(direction, direction) > 0.0f && Dot3(aim, aim) > 0.0f)
    {
        const float4 aimed = FromToQuaternion(aim, direction);
        const float4 up = NormalizeDirection(r.upVector);
        const float4 worldUp = NormalizeDirection(WorldUpDirection(r, targetPosition));
        const float4 aimedUp = Rotate(aimed, up);
        const float4 projectedWorldUp = ProjectOnAimPlane(direction, worldUp);
        const float4 projectedUp = ProjectOnAimPlane(direction, aimedUp);
        float4 roll = kinetra::QuaternionIdentity();
        // No usable world up leaves the roll out, and the shortest turn onto the direction stands.
        if (Dot3(projectedWorldUp, projectedWorldUp) > 1e-12f)
            roll = FromToQuaternion(projectedUp, projectedWorldUp);
        // A w near 0 is a half turn, for which FromToQuaternion may pick an axis other than the
        // aim direction. Turning about the direction itself keeps the aim on target.
        if (std::fabs(roll.w) <= 1e-6f)
            roll = {direction.x, direction.y, direction.z, roll.w};
        // Aim first, then roll about the aimed direction in world space.
        world = NormalizeRotation(kinetra::QuaternionMultiply(roll, aimed));
    }
    if (HasParent(r.target))
        world = RotationToParentSpace(r.target, world);
    float4 rotation = NormalizeRotation(kinetra::QuaternionMultiply(world, EulerDegreesToQuaternion(r.rotationOffset)));
    rotation = BlendRotationFromRest(r, rotation);
    e.result.rotation = MaskRotation(rotation, Load(e.current.rotation), r.rotationAxes);
}

int32_t WriteAtRest(const ConstraintJobData& r, ConstraintLocalResult& result)
{
    // Writes the rest pose in full, without weight or axis masks. The default case serves both
    // rotation and aim constraints.
    switch (r.kind)
    {
        case ConstraintKind::kPosition:
            result.position = Load(r.atRestTranslation);
            return ConstraintResultFlag::kPosition;
        case ConstraintKind::kScale:
            result.scale = Load(r.atRestScale);
            return ConstraintResultFlag::kScale;
        case ConstraintKind::kParent:
            result.position = Load(r.atRestTranslation);
            result.rotation = EulerDegreesToQuaternion(r.atRestRotation);
            return ConstraintResultFlag::kPosition | ConstraintResultFlag::kRotation;
        default:
            result.rotation = EulerDegreesToQuaternion(r.atRestRotation);
            return ConstraintResultFlag::kRotation;
    }
}
} // namespace ConstraintJobCpp

void EvaluateConstraintRecord(const ConstraintJobData& record, ConstraintLocalResult& result, int32_t& flags)
{
    using namespace ConstraintJobCpp;
    // Flags of 0 tell the reader of the results that nothing was written.
    if (record.target.IsNull())
    {
        flags = 0;
        return;
    }
    const size_t count = record.sourceWeights.size();
    float total = 0.0f;
    for (size_t j = 0; j < count; ++j)
        total += record.sourceWeights[j];
    // A zero total, such as weights 1 and -1, would be divided by below, so the target goes to its
    // rest pose instead.
    if (count == 0 || total == 0.0f || record.sources.empty())
    {
        flags = WriteAtRest(record, result);
        return;
    }
    // Sized by sourceWeights but read with indices of sources, so sources must not be the longer
    // array.
    dynamic_array<float> weights(count, 0.0f, kMemTempJobAlloc);
    if (count == 1)
        weights[0] = record.sourceWeights[0];
    else
    {
        float sum = 0.0f;
        for (size_t j = 0; j < count; ++j)
            sum += record.sourceWeights[j];
        // With a NaN sum the weights stay at 0, which keeps NaN out of the weighted positions.
        if (!std::isnan(sum))
        {
            for (size_t j = 0; j < count; ++j)
                weights[j] = record.sourceWeights[j] / sum;
        }
    }
    const Evaluation evaluation{record, weights.data(), total, result, Local(record.target, record.target.index)};
    switch (record.kind)
    {
        case ConstraintKind::kPosition:
            EvaluatePosition(evaluation);
            flags = ConstraintResultFlag::kPosition;
            break;
        case ConstraintKind::kRotation:
            EvaluateRotation(evaluation);
            flags = ConstraintResultFlag::kRotation;
            break;
        case ConstraintKind::kScale:
            EvaluateScale(evaluation);
            flags = ConstraintResultFlag::kScale;
            break;
        case ConstraintKind::kParent:
            EvaluateParent(evaluation);
            flags = ConstraintResultFlag::kPosition | ConstraintResultFlag::kRotation;
            break;
        case ConstraintKind::kAim:
            EvaluateAim(evaluation);
            flags = ConstraintResultFlag::kRotation;
            break;
    }
}

void EvaluateConstraintsJob(ConstraintJobBatch* batch, uint32_t row)
{
    // Records, results and flags share one index. Rows can run in parallel as long as their ranges
    // do not overlap.
    const BlockRange& range = batch->rows[row];
    for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
        EvaluateConstraintRecord(batch->records[i], batch->localResults[i], batch->resultFlags[i]);
}
