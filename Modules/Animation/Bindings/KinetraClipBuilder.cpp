/*
 * Turns a clip's keyframe curves into one compiled clip, in steps that share a KinetraClipBuilder.
 * The Add functions classify each curve and store a pointer to every usable one, with its binding,
 * in one of three groups. PrepareBuild then counts values and keys and gives each group its range
 * of value indices, and BuildClip writes the curves out in that order. Values and bindings match
 * by position alone, so callers must add positions first, then rotations, Euler rotations, scales,
 * floats and object references. PrepareBuild must run after the last Add and before BuildClip,
 * which relies on its counts.
 */
#include "Modules/Animation/Bindings/KinetraClipBuilder.h"

#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/Bindings/StreamedClipBuilder.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipMuscle.h"
#include "Modules/Animation/kinetra/Clips/ClipSummary.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <cmath>

namespace KinetraClipBuilderDetail
{
// Values and slopes closer than this (squared) count as equal and flat.
constexpr float kEqualSquared = 1e-12f;
// A key closer to the previous one than a sample interval, by more than this, is lost when sampled.
constexpr float kSampleSpacingSlack = -0.0005f;

// Bytes a dense curve costs per sample, against what a streamed curve costs per key: a dense form
// is chosen only when it is not larger.
struct SizeCosts
{
    float densePerSample;
    float streamedPerKey;
};
// Vector3f has no specialization and uses this primary value: 12 bytes a sample are three 4-byte
// floats, as the 4 and 16 below are one and four.
template <class T> constexpr SizeCosts kSizeCosts = {12, 60};
template <> constexpr SizeCosts kSizeCosts<float> = {4, 28};
template <> constexpr SizeCosts kSizeCosts<Quaternionf> = {16, 76};

// With sign -1 this measures the distance from a to -b, which EqualsFirstValue needs for
// quaternions. The result stays squared, so the limit of 1e-12 stands for a distance of 1e-6. A
// NaN component makes the sum NaN, and the <= tests on it fail.
template <class T> float SquaredDistance(const T& a, const T& b, float sign)
{
    using Traits = CurveValueTraits<T>;
    float sum = 0;
    for (int c = 0; c < Traits::kComponentCount; ++c)
    {
        const float d = Traits::Get(a, c) - sign * Traits::Get(b, c);
        sum += d * d;
    }
    return sum;
}

// An infinite slope gives an infinite distance and so is not flat: a curve of equal values with
// such slopes is not constant.
template <class T> bool IsFlat(const T& slope)
{
    return SquaredDistance(slope, CurveValueTraits<T>::Splat(0.0f), 1.0f) <= kEqualSquared;
}

template <class T> bool HasNonFiniteComponent(const T& value)
{
    using Traits = CurveValueTraits<T>;
    for (int c = 0; c < Traits::kComponentCount; ++c)
    {
        if (!std::isfinite(Traits::Get(value, c)))
            return true;
    }
    return false;
}

template <class T> bool EqualsFirstValue(const T& value, const T& first)
{
    if (SquaredDistance(value, first, 1.0f) <= kEqualSquared)
        return true;
    // q and -q are one rotation.
    return std::is_same_v<T, Quaternionf> && SquaredDistance(value, first, -1.0f) <= kEqualSquared;
}

// Works by elimination: constant is tried first, then streamed is assumed until every test for
// dense has passed. On false, group is left unwritten, so callers must check the result before
// using it. highQuality rules out dense but not constant.
template <class T>
bool Classify(const AnimationCurveTpl<T>& curve, float rate, bool highQuality, ClipCurveGroup& group)
{
    const auto& keys = curve.GetKeys();
    const int count = curve.GetKeyCount();
    if (count == 0 || !std::isfinite(keys[0].time) || !std::isfinite(keys[count - 1].time))
        return false;
    // Each key is compared with the first, not with its neighbour, so tiny steps can't add up to a
    // drift that passes as constant.
    bool constant = true;
    for (int i = 0; i < count && constant; ++i)
        constant = EqualsFirstValue(keys[i].value, keys[0].value) && IsFlat(keys[i].inSlope) && IsFlat(keys[i].outSlope);
    if (constant)
    {
        group = ClipCurveGroup::kConstant;
        return true;
    }
    group = ClipCurveGroup::kStreamed;
    const SizeCosts costs = kSizeCosts<T>;
    const float span = keys[count - 1].time - keys[0].time;
    // A float curve over 1 second at 30 samples a second costs 30 * 4 = 120 bytes dense. With 4
    // keys its streamed cost is 4 * 28 = 112, so it stays streamed; with 5 keys it is 140 and
    // dense remains possible. Key 0's slopes are tested here because the loop below starts at key
    // 1.
    if (highQuality || HasNonFiniteComponent(keys[0].inSlope) || HasNonFiniteComponent(keys[0].outSlope) ||
        span * rate * costs.densePerSample > float(count) * costs.streamedPerKey)
        return true;
    for (int i = 1; i < count; ++i)
    {
        // At 30 samples a second the interval is about 0.0333: a gap of 0.02 between keys gives
        // -0.0133, below the slack, and the curve stays streamed, while a gap of 0.033 gives about
        // -0.0003 and passes.
        if (HasNonFiniteComponent(keys[i].inSlope) || HasNonFiniteComponent(keys[i].outSlope) ||
            std::fabs(keys[i].time - keys[i - 1].time) - 1.0f / rate < kSampleSpacingSlack)
            return true;
    }
    group = ClipCurveGroup::kDense;
    return true;
}

// The member pointer picks the curve list, so all transform kinds share this code. Curve and
// binding are appended together, since one without the other would shift the group's later
// bindings against their values.
template <class T>
void AddTransformCurve(const AnimationCurveTpl<T>& curve, const char* path, KinetraClipBuilder& builder,
                       bool highQuality, TransformBindingKind kind,
                       dynamic_array<const AnimationCurveTpl<T>*> KinetraClipBuilder::Group::*list)
{
    ClipCurveGroup group;
    if (!Classify(curve, builder.m_SampleRate, highQuality, group))
        return;
    KinetraClipBuilder::Group& target = builder.m_Groups[uint32_t(group)];
    (target.*list).push_back(&curve);
    GenericBinding& binding = target.bindings.emplace_back();
    CreateTransformBinding(path, uint32_t(kind), binding);
    // Replaces any customType set by CreateTransformBinding, so it has to follow that call.
    if (kind == TransformBindingKind::kEulerRotation)
        binding.customType = uint8_t(curve.m_RotationOrder);
}

// Counts whole keys; PrepareBuild multiplies by 3 or 4, because a streamed key holds a single
// component.
template <class T> uint32_t KeysOf(const dynamic_array<const AnimationCurveTpl<T>*>& curves)
{
    uint32_t keys = 0;
    for (const AnimationCurveTpl<T>* curve : curves)
        keys += uint32_t(curve->GetKeyCount());
    return keys;
}

// Writes the curves of one group's part, each at its first value index within the part.
struct PartWriter
{
    ClipCurveGroup group;
    // Null when the streamed group has no values; there is then no streamed curve to write, so it
    // is not dereferenced.
    kinetra::StreamedClipBuilder* streamed = nullptr;
    kinetra::DenseClip* dense = nullptr;
    float* constants = nullptr;
    // Counts from the start of the part, not of the clip: after 6 streamed values the first dense
    // curve is still 0 here, while m_IndexArray numbers from 6.
    uint32_t index = 0;

    template <class T> void Write(const AnimationCurveTpl<T>& curve)
    {
        using Traits = CurveValueTraits<T>;
        switch (group)
        {
        case ClipCurveGroup::kStreamed:
            if constexpr (std::is_same_v<T, float>)
                streamed->AddFloatCurve(int32_t(index), curve);
            else if constexpr (std::is_same_v<T, Vector3f>)
                streamed->AddVector3Curve(int32_t(index), curve);
            else
                streamed->AddQuaternionCurve(int32_t(index), curve);
            break;
        case ClipCurveGroup::kDense:
            if constexpr (std::is_same_v<T, float>)
                kinetra::DenseClipBuilder::SampleFloatCurve(*dense, index, curve);
            else if constexpr (std::is_same_v<T, Vector3f>)
                kinetra::DenseClipBuilder::SampleVector3Curve(*dense, index, curve);
            else
                kinetra::DenseClipBuilder::SampleQuaternionCurve(*dense, index, curve);
            break;
        case ClipCurveGroup::kConstant:
            // Classify found the keys equal within tolerance, so key 0 stands for the whole curve.
            for (int c = 0; c < Traits::kComponentCount; ++c)
                constants[index + c] = Traits::Get(curve.GetKeys()[0].value, c);
            break;
        }
        // The step must match the 3, 4 or 1 values PrepareBuild counts for the curve.
        index += Traits::kComponentCount;
    }
    template <class T> void WriteAll(const dynamic_array<const AnimationCurveTpl<T>*>& curves)
    {
        for (const AnimationCurveTpl<T>* curve : curves)
            Write(*curve);
    }
};

// Each value's start and stop: the clip sampled at its start and stop times.
} // namespace KinetraClipBuilderDetail

// PrepareBuild writes only the entries it finds and doesn't reset the others, so the array must
// start out filled with -1.
KinetraClipBuilder::KinetraClipBuilder()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

bool ClassifyVector3Curve(const AnimationCurveTpl<Vector3f>& curve, float sampleRate, bool highQuality,
                          ClipCurveGroup& group)
{
    return KinetraClipBuilderDetail::Classify(curve, sampleRate, highQuality, group);
}

bool ClassifyRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, float sampleRate, bool highQuality,
                           ClipCurveGroup& group)
{
    return KinetraClipBuilderDetail::Classify(curve, sampleRate, highQuality, group);
}

bool ClassifyFloatCurve(const AnimationCurveTpl<float>& curve, float sampleRate, bool highQuality,
                        ClipCurveGroup& group)
{
    return KinetraClipBuilderDetail::Classify(curve, sampleRate, highQuality, group);
}

void AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                      bool highQuality)
{
    KinetraClipBuilderDetail::AddTransformCurve(curve, path, builder, highQuality, TransformBindingKind::kPosition,
                                                &KinetraClipBuilder::Group::positions);
}

void AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const char* path, KinetraClipBuilder& builder,
                      bool highQuality)
{
    KinetraClipBuilderDetail::AddTransformCurve(curve, path, builder, highQuality, TransformBindingKind::kRotation,
                                                &KinetraClipBuilder::Group::rotations);
}

void AddEulerCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                   bool highQuality)
{
    KinetraClipBuilderDetail::AddTransformCurve(curve, path, builder, highQuality,
                                                TransformBindingKind::kEulerRotation,
                                                &KinetraClipBuilder::Group::eulers);
}

void AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                   bool highQuality)
{
    KinetraClipBuilderDetail::AddTransformCurve(curve, path, builder, highQuality, TransformBindingKind::kScale,
                                                &KinetraClipBuilder::Group::scales);
}

// The finished binding is copied into the group, the curve kept by pointer. PrepareBuild finds
// float bindings by skipping one for each transform curve, so floats must be added after those.
void AddFloatCurve(const AnimationCurveTpl<float>& curve, const GenericBinding& binding, KinetraClipBuilder& builder,
                   bool highQuality)
{
    QUARN_WARN_RETURN_VOID_IF(binding.typeID == Transform::GetTypeStatic()->classID,
                              "Cannot bind generic curve on Transform component, only position, rotation and scale "
                              "curve are supported.");
    ClipCurveGroup group;
    if (!KinetraClipBuilderDetail::Classify(curve, builder.m_SampleRate, highQuality, group))
        return;
    KinetraClipBuilder::Group& target = builder.m_Groups[uint32_t(group)];
    target.floats.push_back(&curve);
    target.bindings.push_back(binding);
}

void AddPPtrCurve(const PPtrCurve& curve, const GenericBinding& binding, KinetraClipBuilder& builder)
{
    if (curve.curve.empty() || binding.typeID == Transform::GetTypeStatic()->classID)
        return;
    // Classify is skipped because object references can't be blended or sampled. BuildClip hands
    // references to the streamed builder alone, so they may go into no other group.
    KinetraClipBuilder::Group& target = builder.m_Groups[uint32_t(ClipCurveGroup::kStreamed)];
    target.references.push_back(&curve);
    target.bindings.push_back(binding);
}

bool PrepareBuild(KinetraClipBuilder& builder)
{
    using KinetraClipBuilderDetail::KeysOf;
    // The clip-wide index of the current group's first value.
    uint32_t first = 0;
    builder.m_BindingCount = 0;
    for (KinetraClipBuilder::Group& group : builder.m_Groups)
    {
        group.valueCount = 3 * uint32_t(group.positions.size()) + 4 * uint32_t(group.rotations.size()) +
                           3 * uint32_t(group.eulers.size()) + 3 * uint32_t(group.scales.size()) +
                           uint32_t(group.floats.size()) + uint32_t(group.references.size());
        // These counts only size the streamed builder's reserve: AddCurve can add one more leading
        // key for each component, so the real number may be higher.
        group.keyCount = 3 * KeysOf(group.positions) + 4 * KeysOf(group.rotations) + 3 * KeysOf(group.eulers) +
                         3 * KeysOf(group.scales) + KeysOf(group.floats);
        for (const PPtrCurve* curve : group.references)
            group.keyCount += uint32_t(curve->curve.size());
        // Floats come after the group's transform values; the bindings list them in value order.
        const uint32_t transformBindings =
            uint32_t(group.positions.size() + group.rotations.size() + group.eulers.size() + group.scales.size());
        // With one position, two floats and one reference, valueCount is 6 and the floats start at
        // first + 6 - 2 - 1 = first + 3. Their bindings start at 1, because the position has three
        // values but one binding.
        uint32_t index = first + group.valueCount - uint32_t(group.floats.size()) - uint32_t(group.references.size());
        for (uint32_t f = 0; f < group.floats.size(); ++f, ++index)
        {
            const GenericBinding& binding = group.bindings[transformBindings + f];
            // The range test keeps attributes without a slot out of the array. If two float curves
            // name the same attribute, the later one wins.
            if (IsAnimatorCurveBinding(binding) && binding.attribute < kinetra::kHumanoidCurveCount)
                builder.m_IndexArray[binding.attribute] = int32_t(index);
        }
        first += group.valueCount;
        builder.m_BindingCount += uint32_t(group.bindings.size());
    }
    builder.m_ValueCount = first;
    return builder.m_HasEvents || builder.m_ValueCount != 0;
}

kinetra::ClipMuscleConstant* BuildClip(KinetraClipBuilder& builder, AnimationClipBindingConstant& bindings,
                                       kinetra::RuntimeBaseAllocator& allocator)
{
    using namespace KinetraClipBuilderDetail;
    bindings.genericBindings.clear();
    bindings.pptrCurveMapping.clear();
    bindings.genericBindings.reserve(builder.m_BindingCount);
    // Group order is also the order of value indices, so the joined list follows the numbering
    // made by PrepareBuild.
    for (const KinetraClipBuilder::Group& group : builder.m_Groups)
        bindings.genericBindings.insert(bindings.genericBindings.end(), group.bindings.begin(), group.bindings.end());

    const KinetraClipBuilder::Group& streamedGroup = builder.m_Groups[uint32_t(ClipCurveGroup::kStreamed)];
    const KinetraClipBuilder::Group& denseGroup = builder.m_Groups[uint32_t(ClipCurveGroup::kDense)];
    const KinetraClipBuilder::Group& constantGroup = builder.m_Groups[uint32_t(ClipCurveGroup::kConstant)];
    kinetra::Clip* clip = kinetra::CreateClip(allocator);
    float* constants = kinetra::memory::NewZeroedArray<float>(allocator, constantGroup.valueCount, alignof(float));
    clip->m_ConstantClip.m_DataCount = constants != nullptr ? constantGroup.valueCount : 0;
    clip->m_ConstantClip.data.Set(constants);
    // This runs even when no curve is dense. If the builder's times are still their infinite
    // defaults, FrameCount gives its minimum of 2 frames.
    kinetra::DenseClipBuilder::Setup(clip->m_DenseClip, denseGroup.valueCount, allocator, builder.m_StartTime,
                                     builder.m_StopTime, builder.m_SampleRate);
    kinetra::StreamedClipBuilder* streamed =
        streamedGroup.valueCount != 0
            ? kinetra::StreamedClipBuilder::Create(streamedGroup.valueCount, streamedGroup.keyCount)
            : nullptr;

    const ClipCurveGroup kinds[] = {ClipCurveGroup::kStreamed, ClipCurveGroup::kDense, ClipCurveGroup::kConstant};
    for (ClipCurveGroup kind : kinds)
    {
        const KinetraClipBuilder::Group& group = builder.m_Groups[uint32_t(kind)];
        // A new writer restarts the index at 0 for each part. The calls below must keep
        // PrepareBuild's order, or values would land under other curves' bindings.
        PartWriter writer{kind, streamed, &clip->m_DenseClip, constants, 0};
        writer.WriteAll(group.positions);
        writer.WriteAll(group.rotations);
        writer.WriteAll(group.eulers);
        writer.WriteAll(group.scales);
        writer.WriteAll(group.floats);
        for (const PPtrCurve* curve : group.references)
        {
            dynamic_array<float> times(kMemTempAlloc);
            dynamic_array<int32_t> entries(kMemTempAlloc);
            for (const PPtrKeyframe& key : curve->curve)
            {
                // A key stores its object's position in pptrCurveMapping: if 3 objects are already
                // listed, a curve with two keys stores 3 and 4. An object used twice is listed
                // twice.
                times.push_back(key.time);
                entries.push_back(int32_t(bindings.pptrCurveMapping.size()));
                bindings.pptrCurveMapping.push_back(key.value);
            }
            streamed->AddReferenceCurve(int32_t(writer.index++), times.data(), entries.data(), uint32_t(times.size()));
        }
    }
    if (streamed != nullptr)
    {
        // Build copies the packed keys into allocator's memory, so the temporary builder can go
        // right after.
        streamed->Build(clip->m_StreamedClip, allocator);
        kinetra::StreamedClipBuilder::Destroy(streamed);
    }

    kinetra::ClipMuscleConstant* constant = kinetra::CreateClipMuscleConstant(*clip, allocator);
    std::copy(std::begin(builder.m_IndexArray), std::end(builder.m_IndexArray), constant->m_IndexArray);
    // Times never set are still infinite, and the constant then keeps its own and isn't sampled.
    // Sampling comes last because it needs the written parts and both times.
    if (std::isfinite(builder.m_StartTime) && std::isfinite(builder.m_StopTime))
    {
        constant->m_StartTime = builder.m_StartTime;
        constant->m_StopTime = builder.m_StopTime;
        kinetra::SampleClipStartStop(*constant, 0);
    }
    return constant;
}
