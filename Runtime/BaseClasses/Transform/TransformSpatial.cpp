// Transform: local and world values, matrices and conversions. World values are composed level by
// level through parentSlot on every call (identity levels passed without their formulas, to the same
// bits: TransformIdentityLevel.h); nothing is cached. Every setter compares with the stored
// value and marks the interested systems on the transform and its descendants only on a change.
#include "Runtime/BaseClasses/Transform/Transform.h"

#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformIdentityLevel.h"
#include "Runtime/BaseClasses/Transform/TransformSlotMath.h"

#include <cmath>
#include <cstring>

namespace TransformSpatialCpp
{
constexpr float kInverseScaleEpsilon = 1e-9f;

const TransformTRS& Level(const TransformHierarchy& hierarchy, int32_t slot)
{
    return hierarchy.localTRS[slot];
}

// Tests the sign bit, so a scale of -0 mirrors like a negative one, which a comparison with 0
// would not give.
bool IsNegative(float value)
{
    return std::signbit(value);
}

// The rotation of a level below as seen through a level with this scale: mirrored by its signs.
Quaternionf Mirror(const Quaternionf& q, const Vector4f& s)
{
    // A component flips when the scale signs of the two other axes differ. Scale (-1, 1, 1) keeps
    // x and flips y and z; three negative signs flip nothing. Applying it twice with the same
    // scale gives back the input, which InverseRotationAlong relies on.
    Quaternionf result = q;
    if (IsNegative(s.y) != IsNegative(s.z))
        result.x = -result.x;
    if (IsNegative(s.x) != IsNegative(s.z))
        result.y = -result.y;
    if (IsNegative(s.x) != IsNegative(s.y))
        result.z = -result.z;
    return result;
}

// Turns a flattened axis into 0 instead of an infinity: 1e-10 gives 0, 1e-8 gives about 1e8. A NaN
// fails the comparison and stays NaN.
float SafeReciprocal(float value)
{
    return std::fabs(value) < kInverseScaleEpsilon ? 0.0f : 1.0f / value;
}

Vector3f InverseScale(const Vector3f& v, const Vector4f& s)
{
    return Vector3f(v.x * SafeReciprocal(s.x), v.y * SafeReciprocal(s.y), v.z * SafeReciprocal(s.z));
}

// Scale first, then rotation, then position. With position (10, 0, 0), no rotation and scale 2,
// the point (1, 0, 0) becomes (12, 0, 0).
Vector3f PointThrough(const TransformTRS& level, const Vector3f& point)
{
    return ToVector3(level.position) + RotateVectorByQuaternion(level.rotation, Scale(ToVector3(level.scale), point));
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    const float n = Dot(q, q);
    // Written as a negated comparison so that a NaN ends up here as well. A rotation with
    // practically no length has no direction to keep and becomes the identity.
    if (!(n > 1e-30f))
        return Quaternionf::Identity();
    return q / std::sqrt(n);
}

// Ancestors of a slot from the root down (the slot itself excluded, or last with kWithSlot).
struct AncestorChain
{
    static constexpr bool kWithSlot = true;

    // Chains of up to 64 slots need no allocation; longer ones go into `more`.
    int32_t inlineSlots[64];
    dynamic_array<int32_t> more{kMemTempAlloc};
    // Points into the object itself for short chains, so a member-wise copy would still refer to
    // the original's array. Pass chains by reference.
    int32_t* slots = inlineSlots;
    int32_t count = 0;

    // Counts first and then fills from the back, because the walk goes upwards while the order
    // wanted is root first. For slot 5 under 2 under root 0 the chain is {0, 2}, or {0, 2, 5} with
    // the slot. A root without itself gives an empty chain.
    AncestorChain(const TransformHierarchy& hierarchy, int32_t slot, bool withSlot = false)
    {
        const int32_t first = withSlot ? slot : hierarchy.parentSlot[slot];
        for (int32_t s = first; s >= 0; s = hierarchy.parentSlot[s])
            ++count;
        if (count > 64)
        {
            more.resize_uninitialized(static_cast<size_t>(count));
            slots = more.data();
        }
        int32_t i = count;
        for (int32_t s = first; s >= 0; s = hierarchy.parentSlot[s])
            slots[--i] = s;
    }
};

// One level towards the world; an identity level gives the same bits without the formula.
Vector3f PointThroughLevel(const TransformTRS& level, const Vector3f& point)
{
    if (TransformIdentityLevel::IsIdentity(level) && TransformIdentityLevel::IsFinite(point))
        return TransformIdentityLevel::Point(point);
    return PointThrough(level, point);
}

// Starts with the slot's own position, as its own rotation and scale do not move its origin, and
// passes it through each ancestor. A local (1, 0, 0) under a father at (10, 0, 0) with scale 2
// ends at (12, 0, 0).
Vector3f WorldPosition(const TransformHierarchy& hierarchy, int32_t slot)
{
    Vector3f position = ToVector3(Level(hierarchy, slot).position);
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
        position = PointThroughLevel(Level(hierarchy, s), position);
    return position;
}

// The level's scale affects a rotation below it just through its signs; their magnitudes play no
// part.
Quaternionf RotationThroughLevel(const TransformTRS& level, const Quaternionf& rotation)
{
    if (TransformIdentityLevel::IsIdentity(level) && TransformIdentityLevel::IsFinite(rotation))
        return TransformIdentityLevel::WorldRotation(rotation);
    return level.rotation * Mirror(rotation, level.scale);
}

// The slot's own scale signs do not enter its world rotation, just those of its ancestors.
Quaternionf WorldRotation(const TransformHierarchy& hierarchy, int32_t slot)
{
    Quaternionf rotation = Level(hierarchy, slot).rotation;
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
        rotation = RotationThroughLevel(Level(hierarchy, s), rotation);
    return rotation;
}

// Through every level of the chain from the root down, each level's formula.
Vector3f InversePointSteps(const TransformHierarchy& hierarchy, const AncestorChain& chain, Vector3f point)
{
    // Root first is essential: the outermost level was applied last on the way to the world, so it
    // has to be undone first. Each step reverses PointThrough: subtract the position, rotate back,
    // divide by the scale. The world point (12, 0, 0) through a level at (10, 0, 0) with scale 2
    // gives (2, 0, 0) and then (1, 0, 0).
    for (int32_t i = 0; i < chain.count; ++i)
    {
        const TransformTRS& level = Level(hierarchy, chain.slots[i]);
        if (TransformIdentityLevel::IsIdentity(level) && TransformIdentityLevel::IsFinite(point))
            point = TransformIdentityLevel::Point(point);
        else
            point = InverseScale(RotateVectorByQuaternion(Conjugate(level.rotation), point - ToVector3(level.position)),
                                 level.scale);
    }
    return point;
}

// The chain's last slot and every ancestor are identity levels (IsIdentityChain over a collected chain).
bool IsIdentityAlong(const TransformHierarchy& hierarchy, const AncestorChain& chain)
{
    // Checks the deepest level first and stops at the first that is not an identity. An empty
    // chain counts as identity.
    for (int32_t i = chain.count; i-- > 0;)
        if (!TransformIdentityLevel::IsIdentity(Level(hierarchy, chain.slots[i])))
            return false;
    return true;
}

// Through identity levels only: each gives the finite point with +0 for -0, and so do all of them.
Vector3f InversePointAlong(const TransformHierarchy& hierarchy, const AncestorChain& chain, const Vector3f& point)
{
    if (TransformIdentityLevel::IsFinite(point) && IsIdentityAlong(hierarchy, chain))
        return TransformIdentityLevel::Point(point);
    return InversePointSteps(hierarchy, chain, point);
}

// From the root down to and including `slot`.
Vector3f InversePoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point)
{
    // The identity test first: it stops at the first level that is not one, before any chain is collected.
    if (TransformIdentityLevel::IsFinite(point) && TransformIdentityLevel::IsIdentityChain(hierarchy, slot))
        return TransformIdentityLevel::Point(point);
    return InversePointSteps(hierarchy, AncestorChain(hierarchy, slot, AncestorChain::kWithSlot), point);
}

// Undoes RotationThroughLevel from the root down. That gives world = R * Mirror(q), so q =
// Mirror(conjugate(R) * world), the mirror being its own inverse. The conjugate equals the inverse
// for unit rotations, which is why the setters normalize what they store.
Quaternionf InverseRotationAlong(const TransformHierarchy& hierarchy, const AncestorChain& chain, Quaternionf rotation)
{
    for (int32_t i = 0; i < chain.count; ++i)
    {
        const TransformTRS& level = Level(hierarchy, chain.slots[i]);
        rotation = Mirror(Conjugate(level.rotation) * rotation, level.scale);
    }
    return rotation;
}

Quaternionf InverseRotation(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation)
{
    return InverseRotationAlong(hierarchy, AncestorChain(hierarchy, slot, AncestorChain::kWithSlot), rotation);
}

Matrix3x3f RotationScaleMatrix(const TransformTRS& level)
{
    Matrix3x3f m = QuaternionToMatrix3x3(level.rotation);
    m.Scale(ToVector3(level.scale));
    return m;
}

// (R S)^-1 = S^-1 R^T with the safe reciprocal.
Matrix3x3f InverseRotationScaleMatrix(const TransformTRS& level)
{
    // Transposing inverts a rotation matrix. With scale (2, 0, 1) the rows of the result are the
    // transposed rotation's rows times 0.5, 0 and 1: finite, though not a true inverse along the
    // flattened axis.
    Matrix3x3f rotation = QuaternionToMatrix3x3(level.rotation);
    rotation.Transpose();
    Matrix3x3f inverseScale;
    inverseScale.SetZero();
    inverseScale.Get(0, 0) = SafeReciprocal(level.scale.x);
    inverseScale.Get(1, 1) = SafeReciprocal(level.scale.y);
    inverseScale.Get(2, 2) = SafeReciprocal(level.scale.z);
    inverseScale *= rotation;
    return inverseScale;
}

Matrix4x4f LevelMatrix(const TransformTRS& level)
{
    Matrix4x4f m;
    m.SetTRS(ToVector3(level.position), level.rotation, ToVector3(level.scale));
    return m;
}

// A root level's world matrix: LevelMatrix's columns with the bottom row exactly (0, 0, 0, 1), as
// GetLocalToWorldMatrix sets it, each column written whole. Written element by element and then copied
// out a column at a time, each column would wait for its parts to reach the cache (a store-forwarding
// stall on every read).
Matrix4x4f RootLevelMatrix(const TransformTRS& level)
{
    const Matrix3x3f r = QuaternionToMatrix3x3(level.rotation);
    const Vector3f s = ToVector3(level.scale);
    Matrix4x4f m;
    // The arrays are column-major. For c = 1 the rotation's elements 3 to 5 times the y scale go
    // to elements 4 to 6 of the result, and element 7 becomes 0.
    for (int c = 0; c < 3; ++c)
    {
        const float column[4] = {r.m_Data[c * 3] * s[c], r.m_Data[c * 3 + 1] * s[c], r.m_Data[c * 3 + 2] * s[c], 0.0f};
        std::memcpy(&m.m_Data[c * 4], column, sizeof(column));
    }
    const float translation[4] = {level.position.x, level.position.y, level.position.z, 1.0f};
    std::memcpy(&m.m_Data[12], translation, sizeof(translation));
    return m;
}

Matrix4x4f InverseLevelMatrix(const TransformTRS& level)
{
    // Undoing p -> M * p + t gives M^-1 * p + M^-1 * (-t), so the negated position has to pass
    // through the inverse too. For position (10, 0, 0) and scale 2 the translation is -5, and the
    // point at 12 maps to 6 - 5 = 1.
    const Matrix3x3f inverse = InverseRotationScaleMatrix(level);
    Matrix4x4f m;
    m.FromMatrix3x3(inverse);
    const Vector3f translation = inverse.MultiplyVector3(-ToVector3(level.position));
    m.Get(0, 3) = translation.x;
    m.Get(1, 3) = translation.y;
    m.Get(2, 3) = translation.z;
    return m;
}

// `*=` multiplies on the right, so the copy of `left` comes first and neither argument changes.
Matrix4x4f LeftMultiply(const Matrix4x4f& left, const Matrix4x4f& right)
{
    Matrix4x4f result = left;
    result *= right;
    return result;
}

// Bit sets of systems, one bit per system. Those in `self` are marked on the transform that was
// set, whichever value changed, but not on its descendants.
struct Masks
{
    uint64_t position, rotation, scale, self;
};

Masks CachedMasks(const TransformHierarchy& hierarchy)
{
    return Masks{hierarchy.positionInterestMask, hierarchy.rotationInterestMask, hierarchy.scaleInterestMask,
                 hierarchy.selfOnlyInterestMask};
}

// An exact comparison, ignoring the fourth lane. -0 equals +0, so writing one over the other
// counts as no change, while a NaN equals nothing and is stored and marked on each call.
bool SameVector(const Vector4f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace TransformSpatialCpp

using namespace TransformSpatialCpp;

// --- getters ---

Vector3f Transform::GetLocalPosition()
{
    // While a transform has a slot, that slot holds the current value: the setters write there and
    // leave the m_Local fields alone. Those fields count just without a hierarchy.
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ToVector3(access.hierarchy->localTRS[access.index].position) : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation()
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->localTRS[access.index].rotation : m_LocalRotation;
}

Vector3f Transform::GetLocalScale()
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ToVector3(access.hierarchy->localTRS[access.index].scale) : m_LocalScale;
}

// Without a hierarchy the local position is returned as it is; the father is not consulted.
Vector3f Transform::GetPosition()
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? WorldPosition(*access.hierarchy, static_cast<int32_t>(access.index))
                                       : m_LocalPosition;
}

Quaternionf Transform::GetRotation()
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? WorldRotation(*access.hierarchy, static_cast<int32_t>(access.index))
                                       : m_LocalRotation;
}

// Gets both values in one walk, through the same steps as WorldPosition and WorldRotation, so the
// results match GetPosition and GetRotation.
void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        position = m_LocalPosition;
        rotation = m_LocalRotation;
        return;
    }
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    position = ToVector3(Level(hierarchy, slot).position);
    rotation = Level(hierarchy, slot).rotation;
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
    {
        const TransformTRS& level = Level(hierarchy, s);
        position = PointThroughLevel(level, position);
        rotation = RotationThroughLevel(level, rotation);
    }
}

uint8_t Transform::GetCombinedScaleClass()
{
    const TransformAccess access = GetTransformAccess();
    // The leading `::` selects the free function; without it the name would resolve to this
    // method.
    return access.hierarchy != nullptr ? ::GetCombinedScaleClass(*access.hierarchy, static_cast<int32_t>(access.index))
                                       : ComputeScaleClass(m_LocalScale);
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        Matrix4x4f m;
        m.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
        return m;
    }
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // With a single level there is nothing to multiply, so the matrix is written directly.
    if (hierarchy.parentSlot[slot] < 0)
        return RootLevelMatrix(Level(hierarchy, slot));
    Matrix4x4f m = LevelMatrix(Level(hierarchy, slot));
    // Each ancestor goes on the left, as it applies after everything below it.
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
        m = LeftMultiply(LevelMatrix(Level(hierarchy, s)), m);
    // Set explicitly rather than left to the products, so the bottom row is exact and equals that
    // of RootLevelMatrix.
    m.Get(3, 0) = 0.0f;
    m.Get(3, 1) = 0.0f;
    m.Get(3, 2) = 0.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrix()
{
    const TransformAccess access = GetTransformAccess();
    Matrix4x4f m;
    if (access.hierarchy == nullptr)
    {
        // Builds a level from the m_Local fields so that both cases use the same inverse formula,
        // safe reciprocals included.
        TransformTRS level{ToVector4(m_LocalPosition), m_LocalRotation, ToVector4(m_LocalScale)};
        m = InverseLevelMatrix(level);
    }
    else
    {
        m = ComputeWorldToLocalMatrix(*access.hierarchy, static_cast<int32_t>(access.index));
    }
    m.Get(3, 0) = 0.0f;
    m.Get(3, 1) = 0.0f;
    m.Get(3, 2) = 0.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

// Leaves scale out of the axes. The position still reflects the ancestors' scales, since they
// shift where the transform stands.
Matrix4x4f Transform::GetLocalToWorldMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale()
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

// Multiplies rotation and scale of each level from the slot to the root, then takes the world
// rotation off on the left. What remains is the scale seen in the transform's own axes, including
// skew from rotated levels under uneven scales.
Matrix3x3f Transform::GetWorldScaleMatrix()
{
    const TransformAccess access = GetTransformAccess();
    Quaternionf worldRotation = m_LocalRotation;
    Matrix3x3f product;
    if (access.hierarchy == nullptr)
    {
        product = QuaternionToMatrix3x3(m_LocalRotation);
        product.Scale(m_LocalScale);
    }
    else
    {
        const TransformHierarchy& hierarchy = *access.hierarchy;
        const int32_t slot = static_cast<int32_t>(access.index);
        product = RotationScaleMatrix(Level(hierarchy, slot));
        for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
        {
            // The ancestor's matrix is the left factor, so `product` stays the combination of
            // everything from this level down to the slot.
            Matrix3x3f level = RotationScaleMatrix(Level(hierarchy, s));
            level *= product;
            product = level;
        }
        worldRotation = WorldRotation(hierarchy, slot);
    }
    Matrix3x3f inverseRotation = QuaternionToMatrix3x3(worldRotation);
    inverseRotation.Transpose();
    inverseRotation *= product;
    return inverseRotation;
}

// Takes the diagonal and drops the skew. For a child turned 45 degrees about z under a father with
// scale (2, 1, 1) the result is (1.5, 1.5, 1), and the off-diagonal -0.5 is lost.
Vector3f Transform::GetWorldScaleLossy()
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Vector3f Transform::TransformPoint(const Vector3f& point)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return PointThrough(TransformTRS{ToVector4(m_LocalPosition), m_LocalRotation, ToVector4(m_LocalScale)}, point);
    const TransformHierarchy& hierarchy = *access.hierarchy;
    Vector3f result = point;
    // Starts at the slot itself, since the point is given in its local space; WorldPosition starts
    // at the father.
    for (int32_t s = static_cast<int32_t>(access.index); s >= 0; s = hierarchy.parentSlot[s])
        result = PointThroughLevel(Level(hierarchy, s), result);
    return result;
}

// Like TransformPoint without the positions: scales stretch the vector, but where the transform
// stands has no effect.
Vector3f Transform::TransformVector(const Vector3f& vector)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return RotateVectorByQuaternion(m_LocalRotation, Scale(m_LocalScale, vector));
    const TransformHierarchy& hierarchy = *access.hierarchy;
    Vector3f result = vector;
    for (int32_t s = static_cast<int32_t>(access.index); s >= 0; s = hierarchy.parentSlot[s])
        result =
            RotateVectorByQuaternion(Level(hierarchy, s).rotation, Scale(ToVector3(Level(hierarchy, s).scale), result));
    return result;
}

// Uses rotations and the ancestors' scale signs, no magnitudes, so with unit rotations the length
// of the direction is kept.
Vector3f Transform::TransformDirection(const Vector3f& direction)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return RotateVectorByQuaternion(m_LocalRotation, direction);
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // Its own scale is ignored entirely, signs included.
    Vector3f result = RotateVectorByQuaternion(Level(hierarchy, slot).rotation, direction);
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
    {
        const TransformTRS& level = Level(hierarchy, s);
        // The mirroring precedes the level's rotation, in the same order as scale before rotation
        // in PointThrough.
        const Vector3f mirrored(IsNegative(level.scale.x) ? -result.x : result.x,
                                IsNegative(level.scale.y) ? -result.y : result.y,
                                IsNegative(level.scale.z) ? -result.z : result.z);
        result = RotateVectorByQuaternion(level.rotation, mirrored);
    }
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return InverseScale(RotateVectorByQuaternion(Conjugate(m_LocalRotation), point - m_LocalPosition),
                            ToVector4(m_LocalScale));
    return ::InverseTransformPoint(*access.hierarchy, static_cast<int32_t>(access.index), point);
}

// Reverses TransformVector from the root down. A component along an axis with practically no scale
// comes back as 0, as the original cannot be recovered.
Vector3f Transform::InverseTransformVector(const Vector3f& vector)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return InverseScale(RotateVectorByQuaternion(Conjugate(m_LocalRotation), vector), ToVector4(m_LocalScale));
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // Collected without the slot, whose own step follows after the loop.
    AncestorChain chain(hierarchy, slot);
    Vector3f result = vector;
    auto step = [&](const TransformTRS& level)
    { result = InverseScale(RotateVectorByQuaternion(Conjugate(level.rotation), result), level.scale); };
    for (int32_t i = 0; i < chain.count; ++i)
        step(Level(hierarchy, chain.slots[i]));
    step(Level(hierarchy, slot));
    return result;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return RotateVectorByQuaternion(Conjugate(m_LocalRotation), direction);
    // The script form does not apply the transform's own scale signs.
    return ::InverseTransformDirection(*access.hierarchy, static_cast<int32_t>(access.index), direction, false);
}

// --- setters ---

void Transform::MarkAndQueue(TransformAccess access, uint64_t self, uint64_t descendants, bool queue)
{
    // Marks before queueing, so the hierarchy has its change bits set by the time the dispatch
    // gets it. `access` must have a hierarchy.
    MarkSubtree(self, descendants);
    if (queue)
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(*access.hierarchy);
}

// Stores and reports whether the value differs, which lets callers skip marking the subtree for a
// write that changes nothing. Needs a slot; callers deal with a missing hierarchy first.
bool Transform::StorePosition(TransformAccess access, const Vector3f& local)
{
    Vector4f& stored = access.hierarchy->localTRS[access.index].position;
    if (SameVector(stored, local))
        return false;
    // Sets the fourth lane to 0, which the bytewise test in TransformIdentityLevel::IsIdentity
    // depends on.
    stored = ToVector4(local);
    return true;
}

bool Transform::StoreRotation(TransformAccess access, const Quaternionf& local)
{
    Quaternionf& stored = access.hierarchy->localTRS[access.index].rotation;
    if (stored == local)
        return false;
    stored = local;
    return true;
}

namespace TransformSpatialCpp
{
// Local position of a world position for a slot (through its father; a root stores it unchanged).
Vector3f LocalPositionOf(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& world)
{
    const int32_t parent = hierarchy.parentSlot[slot];
    return parent >= 0 ? InversePoint(hierarchy, parent, world) : world;
}

// Normalizes in both cases, so the rounding of a long chain or an input that is not of unit length
// does not get into the slot.
Quaternionf LocalRotationOf(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& world)
{
    const int32_t parent = hierarchy.parentSlot[slot];
    return NormalizeRotation(parent >= 0 ? InverseRotation(hierarchy, parent, world) : world);
}
} // namespace TransformSpatialCpp

// Marking and queueing are separate steps: the variants with Marking, Except or NoQueue in their
// names leave the queueing to the caller.
void Transform::SetLocalPosition(const Vector3f& position)
{
    SetLocalPositionMarking(position, 0);
    QueueForChangeDispatch();
}

void Transform::SetLocalPositionMarking(const Vector3f& position, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalPosition = position;
        return;
    }
    if (!StorePosition(access, position))
        return;
    const Masks masks = CachedMasks(*access.hierarchy);
    // Descendants are marked for position because they move along in the world. Their own local
    // values did not change, so the `self` systems are left out for them.
    MarkSubtree(masks.position | masks.self | extraSystems, masks.position | extraSystems);
}

// Takes the given systems out of the marks on this transform and its descendants, so a system that
// writes a position can avoid being notified of its own write. Queues nothing.
void Transform::SetLocalPositionExcept(const Vector3f& position, uint64_t excludedSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalPosition = position;
        return;
    }
    if (!StorePosition(access, position))
        return;
    const Masks masks = CachedMasks(*access.hierarchy);
    MarkSubtree((masks.position | masks.self) & ~excludedSystems, masks.position & ~excludedSystems);
}

// Converts to a local position through the ancestors and compares that with the stored one. A
// world position that leads to the same local value therefore marks nothing.
void Transform::SetPositionNoQueue(const Vector3f& position)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalPosition = position;
        return;
    }
    if (!StorePosition(access, LocalPositionOf(*access.hierarchy, static_cast<int32_t>(access.index), position)))
        return;
    const Masks masks = CachedMasks(*access.hierarchy);
    MarkSubtree(masks.position | masks.self, masks.position);
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionNoQueue(position);
    QueueForChangeDispatch();
}

// Sets world x and y while leaving world z as GetPosition reports it. True means the short path
// was taken and the world position is finite, so reading it returns exactly what was written.
// False says nothing about whether a change took place.
bool Transform::SetPositionKeepingWorldZ(float x, float y)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        const TransformHierarchy& hierarchy = *access.hierarchy;
        const int32_t slot = static_cast<int32_t>(access.index);
        const int32_t father = hierarchy.parentSlot[slot];
        const Vector3f local = ToVector3(Level(hierarchy, slot).position);
        // Under identity levels only (or none) both conversions are one exact step each: the same bits as
        // GetPosition and SetPosition give, and the stored values give back the written ones.
        if (TransformIdentityLevel::IsIdentityChain(hierarchy, father) &&
            (father < 0 || TransformIdentityLevel::IsFinite(local)))
        {
            // Under a father GetPosition would turn a z of -0 into +0, and adding 0 does the same.
            // A root has no level above it and keeps -0.
            const Vector3f world(x, y, father >= 0 ? local.z + 0.0f : local.z);
            if (father < 0 || TransformIdentityLevel::IsFinite(world))
            {
                if (StorePosition(access, father >= 0 ? TransformIdentityLevel::Point(world) : world))
                {
                    // The same marks as in SetPositionNoQueue, so systems cannot tell which path
                    // was taken.
                    const Masks masks = CachedMasks(hierarchy);
                    MarkSubtree(masks.position | masks.self, masks.position);
                }
                QueueForChangeDispatch();
                return TransformIdentityLevel::IsFinite(world);
            }
        }
    }
    // Taken without a hierarchy, under a level that is not an identity, or for values that are not
    // finite below a father.
    SetPosition(Vector3f(x, y, GetPosition().z));
    return false;
}

void Transform::SetLocalRotationMarking(const Quaternionf& rotation, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    // Normalized before the comparison, so the check is made against what would be stored: (0, 0,
    // 0, 2) over an identity is no change.
    const Quaternionf normalized = NormalizeRotation(rotation);
    if (access.hierarchy == nullptr)
    {
        m_LocalRotation = normalized;
        return;
    }
    if (!StoreRotation(access, normalized))
        return;
    const Masks masks = CachedMasks(*access.hierarchy);
    // Turning a transform leaves its own position alone but swings its descendants around it,
    // hence the position systems for them.
    MarkSubtree(masks.rotation | masks.self | extraSystems, masks.position | masks.rotation | extraSystems);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    SetLocalRotationMarking(rotation, 0);
    QueueForChangeDispatch();
}

// The conversion goes through the father's chain and normalizes, so here too the comparison is
// between local values.
void Transform::SetRotationNoQueue(const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalRotation = NormalizeRotation(rotation);
        return;
    }
    if (!StoreRotation(access, LocalRotationOf(*access.hierarchy, static_cast<int32_t>(access.index), rotation)))
        return;
    const Masks masks = CachedMasks(*access.hierarchy);
    MarkSubtree(masks.rotation | masks.self, masks.position | masks.rotation);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetRotationNoQueue(rotation);
    QueueForChangeDispatch();
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeRotation(rotation);
        return;
    }
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // Both stores have to run, so their results are kept in two variables instead of being joined
    // in one condition. The conversions use just the ancestors, so storing the position first does
    // not influence the rotation.
    const bool positionChanged = StorePosition(access, LocalPositionOf(hierarchy, slot, position));
    const bool rotationChanged = StoreRotation(access, LocalRotationOf(hierarchy, slot, rotation));
    if (!positionChanged && !rotationChanged)
        return;
    const Masks masks = CachedMasks(hierarchy);
    uint64_t self = masks.self;
    // Either change moves the descendants, so their position systems are marked in both cases.
    uint64_t descendants = masks.position;
    if (positionChanged)
        self |= masks.position;
    if (rotationChanged)
    {
        self |= masks.rotation;
        descendants |= masks.rotation;
    }
    MarkAndQueue(access, self, descendants, true);
}

void Transform::SetLocalScaleMarking(const Vector3f& scale, uint64_t extraSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        m_LocalScale = scale;
        return;
    }
    Vector4f& stored = access.hierarchy->localTRS[access.index].scale;
    if (SameVector(stored, scale))
        return;
    stored = ToVector4(scale);
    // The class is derived from the stored scale, so it has to be updated after the store.
    UpdateScaleClass(*access.hierarchy, static_cast<int32_t>(access.index));
    const Masks masks = CachedMasks(*access.hierarchy);
    // A scale change can affect all three world values below: it moves descendants, resizes them
    // and, through its signs, mirrors their rotations.
    const uint64_t all = masks.position | masks.rotation | masks.scale;
    MarkSubtree(masks.scale | masks.self | extraSystems, all | extraSystems);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    SetLocalScaleMarking(scale, 0);
    QueueForChangeDispatch();
}

// Turns the transform about a world axis through its own position and returns whether the stored
// local rotation changed. The hierarchy is queued just in that case.
bool Transform::RotateAroundInternal(const Vector3f& worldAxis, float radians)
{
    const float axisLength2 = SqrMagnitude(worldAxis);
    // The axis is scaled to the angle, so a negative angle becomes a positive one about the
    // opposite axis. An axis with practically no length gives the zero vector, and the delta stays
    // the identity.
    const Vector3f v = axisLength2 > 1e-30f ? worldAxis / std::sqrt(axisLength2) * radians : Vector3f();
    const float angle = Magnitude(v);
    Quaternionf delta = Quaternionf::Identity();
    if (angle > 0.0f)
    {
        // An axis-angle quaternion uses half the angle: pi about z gives (0, 0, 1) times sin(pi/2)
        // and cos(pi/2), roughly (0, 0, 1, 0).
        const Vector3f axis = v / angle * std::sin(angle * 0.5f);
        delta = Quaternionf(axis.x, axis.y, axis.z, std::cos(angle * 0.5f));
    }
    const Quaternionf before = GetLocalRotation();
    // The delta is the left factor, so it applies in world space after the present rotation.
    SetRotationNoQueue(delta * GetRotation());
    const bool changed = !(GetLocalRotation() == before);
    if (changed)
        QueueForChangeDispatch();
    return changed;
}

void Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f direction = target - GetPosition();
    Quaternionf rotation = Quaternionf::Identity();
    // Fails when direction and `up` determine no rotation. The fallback then turns +z onto the
    // direction without regard to `up`.
    if (!LookRotationToQuaternion(direction, up, &rotation))
    {
        const float length = Magnitude(direction);
        // A target practically at the transform's own position, or a NaN, gives no direction, and
        // the rotation stays as it was.
        if (!(length > 1e-5f))
            return;
        Matrix3x3f matrix;
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), direction / length, &matrix);
        rotation = Matrix3x3ToQuaternion(matrix);
    }
    SetRotation(rotation);
}

// Finds the local values that come closest to a given world placement. It marks the changes but
// does not queue, which is left to the caller. Without a hierarchy it stores nothing and returns
// false.
bool Transform::SetWorldPositionRotationAndScale(const Vector3f& position, const Quaternionf& rotation,
                                                 const Matrix3x3f& worldScale)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return false;
    TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    const int32_t parent = hierarchy.parentSlot[slot];
    const Masks masks = CachedMasks(hierarchy);
    // The father and its ancestors, collected once for the local position, rotation and scale (a
    // re-parenting keeping the world placement comes here with the new father's whole chain).
    const AncestorChain chain(hierarchy, slot);

    const bool positionChanged =
        StorePosition(access, parent >= 0 ? InversePointAlong(hierarchy, chain, position) : position);
    // Kept in a variable because the scale below has to be worked out against the rotation
    // actually stored.
    const Quaternionf localRotation =
        NormalizeRotation(parent >= 0 ? InverseRotationAlong(hierarchy, chain, rotation) : rotation);
    const bool rotationChanged = StoreRotation(access, localRotation);
    if (positionChanged || rotationChanged)
    {
        uint64_t self = masks.self;
        // Same choice of marks as in SetPositionAndRotation.
        uint64_t descendants = masks.position;
        if (positionChanged)
            self |= masks.position;
        if (rotationChanged)
        {
            self |= masks.rotation;
            descendants |= masks.rotation;
        }
        MarkSubtree(self, descendants);
    }

    // local scale = diag(L^-1 * P^-1 * (R * S))
    Matrix3x3f rs = QuaternionToMatrix3x3(NormalizeRotation(rotation));
    // The wanted world matrix without its position: rotation times a scale matrix of the kind
    // GetWorldScaleMatrix returns.
    rs *= worldScale;
    // The product starts from the default matrix, which therefore has to be the identity; a root
    // uses it unchanged.
    Matrix3x3f parentInverse;
    if (parent >= 0)
    {
        // P = RS(root) ... RS(father); P^-1 = RS(father)^-1 ... RS(root)^-1
        for (int32_t i = chain.count; i-- > 0;)
        {
            // Build from the father upwards: parentInverse = parentInverse * RS(level)^-1
            parentInverse *= InverseRotationScaleMatrix(Level(hierarchy, chain.slots[i]));
        }
    }
    Matrix3x3f localInverse = QuaternionToMatrix3x3(localRotation);
    localInverse.Transpose();
    localInverse *= parentInverse;
    localInverse *= rs;
    // The diagonal is all that a scale vector can hold; skew is dropped. Under a father with scale
    // 2 and without rotations, a world scale of 6 gives 0.5 * 6 = 3. An axis the father flattens
    // comes out as 0.
    const Vector3f scale(localInverse.Get(0, 0), localInverse.Get(1, 1), localInverse.Get(2, 2));
    Vector4f& storedScale = hierarchy.localTRS[slot].scale;
    const bool scaleChanged = !SameVector(storedScale, scale);
    if (scaleChanged)
    {
        storedScale = ToVector4(scale);
        UpdateScaleClass(hierarchy, slot);
        // Marked apart from position and rotation, because a changed scale concerns more systems
        // on the descendants.
        MarkSubtree(masks.scale | masks.self, masks.position | masks.rotation | masks.scale);
    }
    return positionChanged || rotationChanged || scaleChanged;
}

// --- conversions for systems holding a slot ---

Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point)
{
    return InversePoint(hierarchy, slot, point);
}

// Undoes the slot's own rotation as well, so passing the father's access yields a local rotation.
// The result is not normalized here, and the access must have a hierarchy.
Quaternionf InverseTransformRotation(const TransformAccess& access, const Quaternionf& rotation)
{
    return InverseRotation(*access.hierarchy, static_cast<int32_t>(access.index), rotation);
}

Vector3f InverseTransformDirection(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction,
                                   bool mirror)
{
    AncestorChain chain(hierarchy, slot);
    Vector3f result = direction;
    // Rotates back first and applies the signs second, the reverse of the steps in
    // TransformDirection.
    auto step = [&](const TransformTRS& level, bool applySigns)
    {
        result = RotateVectorByQuaternion(Conjugate(level.rotation), result);
        if (applySigns)
            result = Vector3f(IsNegative(level.scale.x) ? -result.x : result.x,
                              IsNegative(level.scale.y) ? -result.y : result.y,
                              IsNegative(level.scale.z) ? -result.z : result.z);
    };
    for (int32_t i = 0; i < chain.count; ++i)
        step(Level(hierarchy, chain.slots[i]), true);
    // With `mirror` false the slot's own signs are left alone, which makes this the counterpart of
    // Transform::TransformDirection.
    step(Level(hierarchy, slot), mirror);
    return result;
}

// Position and rotation are converted independently, each reading just its own input, so
// overwriting them in turn is fine.
void WorldToLocalPositionAndRotation(const TransformAccess& access, Vector3f& position, Quaternionf& rotation)
{
    const int32_t slot = static_cast<int32_t>(access.index);
    position = InversePoint(*access.hierarchy, slot, position);
    rotation = InverseRotation(*access.hierarchy, slot, rotation);
}

Matrix4x4f ComputeWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot)
{
    Matrix4x4f m = InverseLevelMatrix(Level(hierarchy, slot));
    // The slot's inverse is the leftmost factor and the root's the rightmost, so the root's is the
    // first to act on a world point. The bottom row is left as the products give it;
    // Transform::GetWorldToLocalMatrix sets it exactly.
    for (int32_t s = hierarchy.parentSlot[slot]; s >= 0; s = hierarchy.parentSlot[s])
        m *= InverseLevelMatrix(Level(hierarchy, s));
    return m;
}
