// The legacy animation component's sampling: binding its clips' curves, sorting its states, and
// blending them (through the cache of active states or over all states, additive ones on top) into
// the bound values.
#include "Modules/Animation/Legacy/Animation.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Math/EulerConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AnimationSampleCpp
{
// A state whose weight is at or below this counts as not playing.
constexpr float kWeightEpsilon = 0.0001f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRotationEpsilon = 0.00001f;

// Only the first and last key times are tested. A curve that passes has at least one key, which
// FirstKeyRotation and the additive pass rely on when they read key 0.
template <class Curve> bool IsUsable(const Curve& curve)
{
    const auto& keys = curve.GetKeys();
    return !keys.empty() && std::isfinite(keys.front().time) && std::isfinite(keys.back().time);
}

// Calls visit(curve pointer, key, curve is a float curve) for the clip's curves in binding order.
template <class Visit> void ForEachCurve(const AnimationClip& clip, Visit&& visit)
{
    const TypeRecord* transform = Transform::GetTypeStatic();
    for (const QuaternionCurve& curve : clip.GetRotationCurves())
        visit(&curve, IsUsable(curve.curve), CurveKey{curve.path.c_str(), transform, "m_LocalRotation"},
              LegacyCurveType::kRotation);
    for (const Vector3Curve& curve : clip.GetEulerCurves())
        visit(&curve, IsUsable(curve.curve), CurveKey{curve.path.c_str(), transform, "m_LocalEuler"},
              LegacyCurveType::kEuler);
    for (const Vector3Curve& curve : clip.GetPositionCurves())
        visit(&curve, IsUsable(curve.curve), CurveKey{curve.path.c_str(), transform, "m_LocalPosition"},
              LegacyCurveType::kPosition);
    for (const Vector3Curve& curve : clip.GetScaleCurves())
        visit(&curve, IsUsable(curve.curve), CurveKey{curve.path.c_str(), transform, "m_LocalScale"},
              LegacyCurveType::kScale);
    for (const FloatCurve& curve : clip.GetFloatCurves())
    {
        Object* script = curve.script;
        visit(&curve, IsUsable(curve.curve), CurveKey{curve.path.c_str(), curve.classID, curve.attribute.c_str(), script},
              LegacyCurveType::kFloat);
    }
}

// Whether a clip curve of that kind may feed a record of that type (a float curve on a transform
// property name never feeds a transform record).
bool CurveFitsRecord(int32_t curveKind, int32_t recordType)
{
    // The range test relies on the position, rotation, scale and Euler constants lying between
    // kPosition and kEuler, so a new curve type must not be numbered in between unless it also
    // drives a transform.
    const bool transformRecord = recordType >= LegacyCurveType::kPosition && recordType <= LegacyCurveType::kEuler;
    if (curveKind == LegacyCurveType::kFloat)
        return !transformRecord;
    return curveKind == recordType;
}

Vector3f EvaluateVector(const void* curve, float time)
{
    return static_cast<const Vector3Curve*>(curve)->curve.Evaluate(time);
}

// The type decides what the untyped pointer is cast to, so it must be the type of the record the
// curve was bound to. Euler keys are in degrees and are interpolated as angles first, then turned
// into a quaternion.
Quaternionf EvaluateRotation(const void* curve, int32_t type, float time)
{
    if (type == LegacyCurveType::kEuler)
        return EulerToQuaternion(EvaluateVector(curve, time) * kDegreesToRadians, EulerOrder::ZXY);
    return static_cast<const QuaternionCurve*>(curve)->curve.Evaluate(time);
}

Quaternionf FirstKeyRotation(const void* curve, int32_t type)
{
    if (type == LegacyCurveType::kEuler)
        return EulerToQuaternion(static_cast<const Vector3Curve*>(curve)->curve.GetKeys()[0].value * kDegreesToRadians,
                                 EulerOrder::ZXY);
    return static_cast<const QuaternionCurve*>(curve)->curve.GetKeys()[0].value;
}

// A weighted sum of rotations can shrink towards zero length when they oppose each other;
// returning identity then avoids a division by almost zero.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < kRotationEpsilon ? Quaternionf::Identity() : q / length;
}

// Transform records are left out because their setters carry the change mask themselves; the other
// targets are told through NotifyAnimatedObject.
bool NotifiesTarget(int32_t type)
{
    return type == LegacyCurveType::kFloat || type == LegacyCurveType::kBool || type == LegacyCurveType::kInt ||
           type == LegacyCurveType::kEnum;
}

// Greater layer first, then greater name (unsigned bytes; a longer name with an equal prefix is greater).
bool SortsBefore(const AnimationState* a, const AnimationState* b)
{
    // ComputeLegacyBlendWeights depends on this order: it groups neighbouring states of equal
    // layer and lets earlier groups take their share first.
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    const core::string& x = a->GetName();
    const core::string& y = b->GetName();
    const size_t common = std::min(x.size(), y.size());
    const int order = std::memcmp(x.c_str(), y.c_str(), common);
    return order != 0 ? order > 0 : x.size() > y.size();
}
} // namespace AnimationSampleCpp

// Works in two passes over the clips. The first collects the curve keys and binds them to records;
// the second gives each state a table with one slot per record, pointing at the clip curve that
// feeds it. A key's index in the set is also the index of its record and of its slot in the
// tables.
void Animation::RebindAll()
{
    using namespace AnimationSampleCpp;
    CurveKeySet keys;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (root == nullptr)
        FreeBoundCurves();
    else
    {
        for (AnimationState* state : m_AnimationStates)
            if (state->GetClip() != nullptr)
                ForEachCurve(*state->GetClip(), [&](const void*, bool, CurveKey key, int32_t) {
                    // The hash has to be filled in before the key is used, and by the same
                    // function in both passes, or Find would miss keys that Insert stored.
                    key.hash = ComputeCurveKeyHash(key.path, key.attribute);
                    keys.Insert(key);
                });
        AnimationBinder::Get().BindCurves(keys, *root, m_BoundCurves, m_AffectedRootTransforms, &m_AnimatedTransforms);
    }
    const size_t count = m_BoundCurves.size();
    for (AnimationState* state : m_AnimationStates)
    {
        // With no records the table stays null, and SetOwnedCurves then just releases the state's
        // old one.
        const void** curves = nullptr;
        if (count != 0)
        {
            curves = static_cast<const void**>(QUARN_MALLOC(kMemAnimation, sizeof(void*) * count));
            std::fill(curves, curves + count, nullptr);
        }
        // The state owns the table from here on, while the code below still fills it through the
        // local pointer. A state without a clip also gets a table of nulls, because BlendAllStates
        // hands all states to BlendRecord, which reads slot r of each.
        state->SetOwnedCurves(curves);
        if (state->GetClip() == nullptr || curves == nullptr)
            continue;
        ForEachCurve(*state->GetClip(), [&](const void* curve, bool usable, CurveKey key, int32_t kind) {
            // The first pass collects keys without regard to usability, so an unusable curve can
            // still have a record; its slot stays null and the state does not contribute there.
            if (!usable)
                return;
            key.hash = ComputeCurveKeyHash(key.path, key.attribute);
            const int32_t index = keys.Find(key);
            if (index < 0)
                return;
            const LegacyBoundCurve& record = m_BoundCurves[index];
            if (record.type == LegacyCurveType::kUnbound || !CurveFitsRecord(kind, record.type))
                return;
            // The state's mixing transforms are applied here, once per binding, so sampling needs
            // no further check: a transform the state must not move has a null slot.
            if (record.IsTransform() && !ShouldMixTransform(*state, *static_cast<Transform*>(record.targetObject)))
                return;
            curves[index] = curve;
        });
    }
    // The new records have no valid state masks yet. A zero count makes Sample rebuild them as
    // soon as at least one state takes part.
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~AnimationState::kDirtyRebind;
}

void Animation::SortStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), &AnimationSampleCpp::SortsBefore);
    m_DirtyMask &= ~AnimationState::kDirtySort;
    m_ActiveStateCount = 0;
}

// The mask is zero unless m_AnimatePhysics is set and a dispatch exists, so in other cases the
// transform setters are given no interested systems to mark.
uint64_t Animation::TransformChangeMask() const
{
    if (!m_AnimatePhysics)
        return 0;
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    return dispatch != nullptr ? dispatch->GetSystemsInterestedIn(TransformChangeKind::kAnimatedChange) : 0;
}

// Brings bindings and order up to date, blends the ordinary states into the bound values, then
// adds the additive states on top. The order matters, since each stage uses the results of the one
// before.
void Animation::Sample()
{
    using AnimationSampleCpp::kWeightEpsilon;
    // A target that was destroyed no longer resolves to the stored pointer. One such record is
    // enough to drop all bindings and bind again, which keeps the blend from writing through a
    // stale pointer.
    for (const LegacyBoundCurve& record : m_BoundCurves)
        if (FindLiveObject(record.targetInstanceID) != record.targetObject)
        {
            FreeBoundCurves();
            m_DirtyMask |= AnimationState::kDirtyRebind;
            break;
        }
    if ((m_DirtyMask & AnimationState::kDirtyRebind) != 0)
        RebindAll();
    if ((m_DirtyMask & AnimationState::kDirtySort) != 0)
        SortStates();
    if (m_BoundCurves.empty())
        return;
    AnimationState* collected[kMaxCachedStates];
    size_t count = 0;
    bool refused = false;
    // Collects the states that take part in the plain blend, in sorted order, so that layers stay
    // grouped for the weight computation.
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetClip() == nullptr || !state->IsEnabled() || state->GetWeight() <= kWeightEpsilon ||
            state->GetBlendMode() != LegacyBlendMode::kBlend)
            continue;
        // Exactly kMaxCachedStates states still fit; it is the next one that qualifies which sends
        // the whole sample to BlendAllStates.
        if (count == kMaxCachedStates)
        {
            refused = true;
            break;
        }
        collected[count++] = state;
    }
    m_LastSampleUsedCache = !refused;
    if (refused)
        BlendAllStates();
    else
    {
        // While the same states play in the same order, the masks from an earlier sample remain
        // valid and this work is skipped.
        if (count != m_ActiveStateCount || !std::equal(collected, collected + count, m_ActiveStates))
        {
            std::copy(collected, collected + count, m_ActiveStates);
            m_ActiveStateCount = count;
            for (size_t r = 0; r < m_BoundCurves.size(); ++r)
            {
                uint32_t mask = 0;
                // Bit k stands for m_ActiveStates[k]. If three states play and only the first and
                // third have a curve for this record, the mask is 1 + 4 = 5. The mask has 32 bits,
                // so kMaxCachedStates must not exceed 32.
                for (size_t k = 0; k < count; ++k)
                    if (m_ActiveStates[k]->GetCurves()[r] != nullptr)
                        mask |= 1u << k;
                m_BoundCurves[r].stateMask = mask;
            }
        }
        if (count > 0)
            BlendCachedStates();
    }
    // Must follow the blend, because the additive pass reads the current values back from the
    // transforms and builds on them.
    ApplyAdditiveStates();
    for (Transform* transform : m_AffectedRootTransforms)
        transform->QueueForChangeDispatch();
}

// Blend weights depend only on which states drive a record, so they are computed again only when
// the mask differs from that of the record last blended. Masks 5, 5, 3 in a row need two
// computations.
void Animation::BlendCachedStates()
{
    const size_t count = m_ActiveStateCount;
    float weights[kMaxCachedStates];
    bool takesPart[kMaxCachedStates];
    uint32_t computedFor = 0;
    bool computed = false;
    Object* pending = nullptr;
    for (size_t r = 0; r < m_BoundCurves.size(); ++r)
    {
        const uint32_t mask = m_BoundCurves[r].stateMask;
        // A record that no active state drives keeps the value it has.
        if (mask == 0 || m_BoundCurves[r].type == LegacyCurveType::kUnbound)
            continue;
        if (!computed || mask != computedFor)
        {
            for (size_t k = 0; k < count; ++k)
                takesPart[k] = (mask & (1u << k)) != 0;
            ComputeLegacyBlendWeights(m_ActiveStates, takesPart, count, weights);
            computedFor = mask;
            computed = true;
        }
        BlendRecord(r, m_ActiveStates, weights, count, false, pending);
    }
    // BlendRecord notifies a target when the next one comes up, so the last target is still
    // waiting when the loop ends.
    if (pending != nullptr)
        NotifyAnimatedObject(*pending);
}

// The path for more states than the cache holds. It has no masks, so it decides for each record
// which states take part and computes the weights anew.
void Animation::BlendAllStates()
{
    using AnimationSampleCpp::kWeightEpsilon;
    const size_t count = m_AnimationStates.size();
    LegacyScratch<float> weights(count);
    LegacyScratch<bool> takesPart(count);
    Object* pending = nullptr;
    for (size_t r = 0; r < m_BoundCurves.size(); ++r)
    {
        if (m_BoundCurves[r].type == LegacyCurveType::kUnbound)
            continue;
        for (size_t k = 0; k < count; ++k)
        {
            const AnimationState& state = *m_AnimationStates[k];
            // The same conditions as in Sample, plus a curve for this record. The clip test comes
            // first, so the curve table is read only for states that have a clip.
            takesPart[k] = state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kWeightEpsilon &&
                           state.GetBlendMode() == LegacyBlendMode::kBlend && state.GetCurves()[r] != nullptr;
        }
        ComputeLegacyBlendWeights(m_AnimationStates.data(), takesPart.data(), count, weights.data());
        // The array also holds disabled and additive states, whose computed weight is 0. Passing
        // true for skipWeak keeps them out of the blend.
        BlendRecord(r, m_AnimationStates.data(), weights.data(), count, true, pending);
    }
    if (pending != nullptr)
        NotifyAnimatedObject(*pending);
}

// Evaluates one record from the given states and writes the result to its target. With skipWeak, a
// record to which no state contributes is left untouched instead of being overwritten with zero.
void Animation::BlendRecord(size_t r, AnimationState* const* states, const float* weights, size_t count,
                            bool skipWeak, Object*& pending)
{
    using namespace AnimationSampleCpp;
    const LegacyBoundCurve& record = m_BoundCurves[r];
    const int32_t type = record.type;
    bool evaluated = false;
    if (type == LegacyCurveType::kPosition || type == LegacyCurveType::kScale)
    {
        Vector3f sum(0, 0, 0);
        for (size_t k = 0; k < count; ++k)
        {
            const void* curve = states[k]->GetCurves()[r];
            if (curve == nullptr || (skipWeak && weights[k] <= kWeightEpsilon))
                continue;
            sum = sum + EvaluateVector(curve, states[k]->GetWrappedTime()) * weights[k];
            evaluated = true;
        }
        if (!evaluated && skipWeak)
            return;
        Transform& transform = *static_cast<Transform*>(record.targetObject);
        if (type == LegacyCurveType::kPosition)
            transform.SetLocalPositionMarking(sum, TransformChangeMask());
        else
            transform.SetLocalScaleMarking(sum, TransformChangeMask());
        return;
    }
    if (type == LegacyCurveType::kRotation || type == LegacyCurveType::kEuler)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (size_t k = 0; k < count; ++k)
        {
            const void* curve = states[k]->GetCurves()[r];
            if (curve == nullptr || (skipWeak && weights[k] <= kWeightEpsilon))
                continue;
            Quaternionf q = EvaluateRotation(curve, type, states[k]->GetWrappedTime());
            // q and -q are the same rotation, but adding them would cancel out. Flipping q to the
            // side of the running sum makes the blend take the shorter way; the first rotation
            // meets a zero sum and is kept as it is.
            if (Dot(q, sum) < 0)
                q = -q;
            sum += q * weights[k];
            evaluated = true;
        }
        if (!evaluated && skipWeak)
            return;
        // The weighted sum of unit quaternions is in general shorter than one, so it is normalized
        // before it becomes a rotation.
        static_cast<Transform*>(record.targetObject)->SetLocalRotationMarking(NormalizeOrIdentity(sum), TransformChangeMask());
        return;
    }
    float value = 0;
    // Enum values cannot be averaged: samples 2 and 5 with weights 0.4 and 0.6 would give 3.8. The
    // sample with the greatest weight is taken instead, here 5, and on a tie the earlier state
    // wins.
    float strongest = kWeightEpsilon;
    for (size_t k = 0; k < count; ++k)
    {
        const void* curve = states[k]->GetCurves()[r];
        if (curve == nullptr || (skipWeak && weights[k] <= kWeightEpsilon))
            continue;
        const float sample = static_cast<const FloatCurve*>(curve)->curve.Evaluate(states[k]->GetWrappedTime());
        evaluated = true;
        if (type != LegacyCurveType::kEnum)
            value += sample * weights[k];
        else if (weights[k] > strongest)
        {
            strongest = weights[k];
            value = sample;
        }
    }
    if (!evaluated && skipWeak)
        return;
    AnimationBinder::SetFloatValue(record, value);
    if (!NotifiesTarget(type))
        return;
    // Neighbouring records of one target share a notification. For targets A, A, B, A is notified
    // when B is reached, and B later by the caller. A target whose records are not adjacent is
    // notified once per run.
    if (pending != nullptr && pending != record.targetObject)
        NotifyAnimatedObject(*pending);
    pending = record.targetObject;
}

void Animation::ApplyAdditiveStates()
{
    using namespace AnimationSampleCpp;
    dynamic_array<AnimationState*> additive(kMemTempAlloc);
    for (AnimationState* state : m_AnimationStates)
        if (state->GetBlendMode() == LegacyBlendMode::kAdditive && state->GetClip() != nullptr && state->IsEnabled() &&
            state->GetWeight() > kWeightEpsilon)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t r = 0; r < m_BoundCurves.size(); ++r)
    {
        const LegacyBoundCurve& record = m_BoundCurves[r];
        // Additive states act on transform records only; their curves for other properties have no
        // effect here.
        if (!record.IsTransform())
            continue;
        Transform& transform = *static_cast<Transform*>(record.targetObject);
        const bool position = record.type == LegacyCurveType::kPosition;
        const bool scale = record.type == LegacyCurveType::kScale;
        Vector3f vector = position ? transform.GetLocalPosition() : scale ? transform.GetLocalScale() : Vector3f();
        Quaternionf rotation = transform.GetLocalRotation();
        bool contributed = false;
        for (AnimationState* state : additive)
        {
            const void* curve = state->GetCurves()[r];
            if (curve == nullptr)
                continue;
            // An additive weight above 1 counts as 1, so a state adds at most its full offset.
            const float a = std::clamp(state->GetWeight(), 0.0f, 1.0f);
            contributed = true;
            if (position || scale)
            {
                // The first key is the reference pose, and only the difference from it is added.
                // With 1 at the first key, 3 now and a weight of 0.5, the value grows by 1.
                const Vector3f reference = static_cast<const Vector3Curve*>(curve)->curve.GetKeys()[0].value;
                vector = vector + (EvaluateVector(curve, state->GetWrappedTime()) - reference) * a;
                continue;
            }
            const Quaternionf q = EvaluateRotation(curve, record.type, state->GetWrappedTime());
            // The rotation from the first key to the current sample. The conjugate serves as the
            // inverse, which holds for unit quaternions.
            Quaternionf d = Conjugate(FirstKeyRotation(curve, record.type)) * q;
            // Of the two signs for the same rotation, the one with w at or above 0 is nearer to
            // identity, so scaling by the weight takes the shorter arc.
            if (d.w < 0)
                d = -d;
            // Interpolates from identity (0, 0, 0, 1) to d by a. With d.w = 0 and a = 0.5, w
            // becomes 0.5 * (0 - 1) + 1 = 0.5. The result is not of unit length and is normalized
            // before use.
            const Quaternionf partial(d.x * a, d.y * a, d.z * a, a * (d.w - 1) + 1);
            rotation = rotation * NormalizeOrIdentity(partial);
        }
        // Transforms that no additive state drives are not written, so they are not marked as
        // changed either.
        if (!contributed)
            continue;
        if (position)
            transform.SetLocalPositionMarking(vector, TransformChangeMask());
        else if (scale)
            transform.SetLocalScaleMarking(vector, TransformChangeMask());
        else
            transform.SetLocalRotationMarking(NormalizeOrIdentity(rotation), TransformChangeMask());
    }
}
