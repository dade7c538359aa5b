/*
 * Turns an AnimationClip's editable curves into the muscle constant the runtime evaluates, and
 * fills in its settings and additive reference pose. EnsureClipBuilt calls BuildClipConstant where
 * the clip asks for a build; that function feeds the curves to a KinetraClipBuilder, stores the
 * result on the clip and passes it to ApplyClipSettings. With a reference clip set,
 * ApplyClipSettings builds that clip first, binds both clips as one set and lets
 * SampleReferencePose copy the reference's values into this clip's layout. The clip must hold its
 * constant and bindings before the set is bound, so the order of these steps matters. What stays
 * with the constant comes from the clip's constant allocator, while sampling and set binding use
 * short-lived heaps.
 */
#include "Modules/Animation/Bindings/ClipConstantBuild.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/Bindings/KinetraClipBuilder.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Clips/ClipSummary.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/EulerConversion.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace ClipConstantBuildDetail
{
constexpr uint64_t kConstantAlignment = 16;

// Weighted copies of curves, kept until the builder has read them.
template <class T> class BakedCurves
{
public:
    // Returns either the caller's own curve or a copy held here, so the result is valid only while
    // both the clip's curves and this object live. BuildClipConstant keeps its three instances to
    // the end of the function, past BuildClip.
    const AnimationCurveTpl<T>& Use(const AnimationCurveTpl<T>& curve, float sampleRate)
    {
        auto baked = std::make_unique<AnimationCurveTpl<T>>();
        // Fewer than two keys or no weighted segment: the curve is used as it is.
        if (!curve.BakeWeightedSegments(baked.get(), sampleRate))
            return curve;
        // Each copy sits behind its own pointer: growing the vector moves the pointers and not the
        // curves, so references handed out earlier stay good.
        m_Curves.push_back(std::move(baked));
        return *m_Curves.back();
    }

private:
    std::vector<std::unique_ptr<AnimationCurveTpl<T>>> m_Curves;
};

// True for an animator float curve whose attribute hashes to a humanoid curve index from 0 up to,
// but not including, kFirstRootCurve. An unknown name gives a negative index and so counts as no
// motion curve, as do root curves and those after them.
bool IsMotionCurve(const FloatCurve& curve)
{
    if (!IsAnimatorClass(curve.classID))
        return false;
    const int32_t index = kinetra::GetHumanoidCurveIndex(kinetra::NameHash(curve.attribute.c_str(), curve.attribute.size()));
    return index >= 0 && index < kinetra::kFirstRootCurve;
}

// An empty path gives an empty string, so messages about curves on the root show no empty
// brackets.
core::string PathSuffix(const core::string& path, const char* open)
{
    return path.empty() ? core::string() : core::string(open) + path.c_str() + ")";
}

// A null class ends in false, and the caller then skips that one curve while the rest of the clip
// is still built. It has to run before GenerateBinding, which is handed the class.
bool HasUsableClass(const FloatCurve& curve, const AnimationClip& clip)
{
    QUARN_FAIL_RETURN_IF(curve.classID == nullptr, false,
                         Format("Can't use curve '%s'%s in clip '%s', because curve type is invalid.",
                                curve.attribute.c_str(), PathSuffix(curve.path, " (").c_str(), clip.GetName())
                             .c_str(),
                         clip.GetInstanceID());
    return true;
}

bool HasUsableClass(const PPtrCurve& curve, const AnimationClip& clip)
{
    QUARN_FAIL_RETURN_IF(curve.classID == nullptr, false,
                         Format("Can't use curve '%s' %s in clip '%s', because curve type is invalid.",
                                curve.attribute.c_str(), PathSuffix(curve.path, "(").c_str(), clip.GetName())
                             .c_str(),
                         clip.GetInstanceID());
    return true;
}
constexpr uint32_t kVectorLanes = 3;
constexpr uint32_t kQuaternionLanes = 4;

// The offsets count floats, not vectors: to = 4, from = 9 and count = 3 fill destination[4..6]
// from source[9..11]. Callers test for -1 beforehand, since a negative offset would reach before
// the array.
void CopyLanes(float* destination, int32_t to, const float* source, int32_t from, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        destination[to + int32_t(i)] = source[from + int32_t(i)];
}

// Copies one transform's rotation from the reference sample into the pose, converting when one
// clip stores a quaternion and the other Euler angles. For example, myQuaternion = 4 and
// theirEuler = 7 reads sample[7..9], converts it and writes pose[4..7].
void CopyRotation(float* pose, const float* sample, const kinetra::ClipBindingMaps& mine,
                  const kinetra::ClipBindingMaps& theirs, uint32_t index)
{
    const int32_t myQuaternion = mine.m_QuaternionMap[index], myEuler = mine.m_EulerMap[index];
    const int32_t theirQuaternion = theirs.m_QuaternionMap[index], theirEuler = theirs.m_EulerMap[index];
    // This is false only when a clip has both forms for the same transform; then the choice would
    // be ambiguous and the pose keeps its zeros. A clip with neither form passes this test, but
    // matches no branch below, so nothing is copied for it either.
    const bool mineHasOne = !(myQuaternion >= 0 && myEuler >= 0);
    const bool theirsHasOne = !(theirQuaternion >= 0 && theirEuler >= 0);
    if (!mineHasOne || !theirsHasOne)
        return;
    if (myQuaternion >= 0 && theirQuaternion >= 0)
        CopyLanes(pose, myQuaternion, sample, theirQuaternion, kQuaternionLanes);
    else if (myEuler >= 0 && theirEuler >= 0)
        CopyLanes(pose, myEuler, sample, theirEuler, kVectorLanes);
    else if (myEuler >= 0 && theirQuaternion >= 0)
    {
        const float* q = sample + theirQuaternion;
        // The angles land among this clip's Euler values, so they are made in this clip's rotation
        // order.
        const Vector3f euler = QuaternionToEuler(Quaternionf(q[0], q[1], q[2], q[3]), EulerOrder(mine.m_RotationOrder[index]));
        const float lanes[kVectorLanes] = {euler.x, euler.y, euler.z};
        CopyLanes(pose, myEuler, lanes, 0, kVectorLanes);
    }
    else if (myQuaternion >= 0 && theirEuler >= 0)
    {
        const float* e = sample + theirEuler;
        // Here the angles come from the reference, so its rotation order applies; using this
        // clip's order would give another rotation wherever the two differ.
        const Quaternionf q = EulerToQuaternion(Vector3f(e[0], e[1], e[2]), EulerOrder(theirs.m_RotationOrder[index]));
        const float lanes[kQuaternionLanes] = {q.x, q.y, q.z, q.w};
        CopyLanes(pose, myQuaternion, lanes, 0, kQuaternionLanes);
    }
}
} // namespace ClipConstantBuildDetail

// Evaluates the reference at `time` and rearranges the result into this clip's value layout. The
// set must list this clip first and the reference second, as the maps are taken by that position.
// Values without a counterpart in the reference stay zero.
void SampleReferencePose(kinetra::ClipMuscleConstant& constant, const kinetra::ClipMuscleConstant& reference,
                         const AnimationSetBindings& setBindings, kinetra::RuntimeBaseAllocator& allocator, float time)
{
    using namespace ClipConstantBuildDetail;
    kinetra::memory::HeapAllocator scratch(kMemTempAlloc);
    const kinetra::Clip& referenceClip = *reference.m_Clip;
    kinetra::ClipCurveCache* cache = kinetra::CreateClipCurveCache(referenceClip, scratch);
    kinetra::ClipCurveValues* values = kinetra::CreateClipCurveValues(referenceClip, scratch);
    kinetra::EvaluateClipCurves(referenceClip, time, *cache, *values);
    // Points into `values` and is read until the humanoid loop ends, so the curve values are
    // destroyed only after it.
    const float* sample = values->m_Values;

    // The pose gets one float per value delta of this clip, so the binding maps and humanoid
    // indices of this clip can address it directly. The count is stored as 0 when no array was
    // obtained, which keeps count and pointer in step.
    const uint32_t count = constant.m_ValueArrayDeltaCount;
    float* pose = kinetra::memory::NewZeroedArray<float>(allocator, count, alignof(float));
    constant.m_ValueArrayReferencePoseCount = pose != nullptr ? count : 0;
    constant.m_ValueArrayReferencePose.Set(pose);
    const AnimationSet* set = setBindings.m_AnimationSet;
    // Without a set of two clips only the generic values are skipped; the humanoid loop further
    // down needs no set and still runs.
    if (pose != nullptr && set != nullptr && set->m_ClipCount >= 2 && set->m_Constant != nullptr)
    {
        const kinetra::ClipBindingMaps& mine = set->m_Clips[0].m_Maps;
        const kinetra::ClipBindingMaps& theirs = set->m_Clips[1].m_Maps;
        const kinetra::ValueArrayConstant& valueConstant = *set->m_Constant;
        for (uint32_t v = 0; v < valueConstant.m_Count; ++v)
        {
            const kinetra::ValueConstant& value = valueConstant.m_ValueArray[v];
            // The index selects an entry in the map for the value's own type, so it is not
            // interchangeable with v. The map entry then gives the float offset in that clip's
            // curve values, or a negative number where the clip doesn't animate the value.
            const uint32_t index = value.m_Index;
            const int16_t* myMap = nullptr;
            const int16_t* theirMap = nullptr;
            uint32_t lanes = 1;
            switch (kinetra::ValueType(value.m_Type))
            {
            case kinetra::ValueType::kPosition:
                myMap = mine.m_PositionMap, theirMap = theirs.m_PositionMap, lanes = kVectorLanes;
                break;
            case kinetra::ValueType::kScale:
                myMap = mine.m_ScaleMap, theirMap = theirs.m_ScaleMap, lanes = kVectorLanes;
                break;
            case kinetra::ValueType::kFloat:
                myMap = mine.m_FloatMap, theirMap = theirs.m_FloatMap;
                break;
            case kinetra::ValueType::kQuaternion:
                // Rotations leave the shared copy below because the two clips may store them in
                // different forms. The `continue` goes on with the next value of the outer loop.
                if (mine.m_QuaternionMap != nullptr && theirs.m_QuaternionMap != nullptr)
                    CopyRotation(pose, sample, mine, theirs, index);
                continue;
            default:
                continue;
            }
            if (myMap != nullptr && theirMap != nullptr && myMap[index] >= 0 && theirMap[index] >= 0)
                CopyLanes(pose, myMap[index], sample, theirMap[index], lanes);
        }
    }
    for (uint32_t k = 0; pose != nullptr && k < kinetra::kHumanoidCurveCount; ++k)
    {
        // Humanoid curves are matched by their fixed curve number k instead of by binding. If
        // m_IndexArray[k] is 12 here and 30 in the reference, pose[12] takes sample[30]; a -1 on
        // either side leaves the pose as it was.
        if (constant.m_IndexArray[k] != -1 && reference.m_IndexArray[k] != -1)
            pose[constant.m_IndexArray[k]] = sample[reference.m_IndexArray[k]];
    }
    kinetra::DestroyClipCurveValues(values, scratch);
    kinetra::DestroyClipCurveCache(cache, scratch);
}

// Expects the clip to hold `constant` and its bindings already, because binding the set reads them
// from the clip. The settings go in first, as the sampling and average speed calls receive them
// only through the constant.
void ApplyClipSettings(AnimationClip& clip, const KinetraClipSettings& settings, bool human,
                       kinetra::ClipMuscleConstant& constant, kinetra::RuntimeBaseAllocator& allocator)
{
    constant.m_StartTime = settings.startTime;
    constant.m_StopTime = settings.stopTime;
    constant.m_OrientationOffsetY = settings.orientationOffsetY;
    constant.m_Level = settings.level;
    constant.m_CycleOffset = settings.cycleOffset;
    constant.m_LoopTime = settings.loopTime;
    constant.m_LoopBlend = settings.loopBlend;
    constant.m_LoopBlendOrientation = settings.loopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.loopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.loopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.keepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.keepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.keepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.heightFromFeet;
    constant.m_Mirror = settings.mirror;
    kinetra::SampleClipStartStop(constant, human ? kinetra::kClipSampleHumanoid : 0);
    kinetra::ComputeClipAverageSpeeds(constant, kinetra::kClipAverageSpeedIntervals);

    AnimationClip* reference = settings.hasAdditiveReferencePose ? static_cast<AnimationClip*>(settings.additiveReferencePoseClip) : nullptr;
    // Without an additive reference the pose fields of the constant are left untouched.
    if (reference == nullptr)
        return;
    // The reference may not have been built yet. Building it goes through BuildClipConstant as
    // well, so its own reference pose, if it has one, is made before this one.
    EnsureClipBuilt(*reference);
    if (!reference->HasRuntimeClip())
        return;
    kinetra::memory::HeapAllocator bindingAllocator(kMemAnimation);
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    // The order is fixed: SampleReferencePose takes entry 0 as the clip being built and entry 1 as
    // the reference. Swapped, it would write with the reference's offsets and read with this
    // clip's.
    clips.push_back(&clip);
    clips.push_back(reference);
    AnimationSetBindings* setBindings = CreateAnimationSetBindings(clips, bindingAllocator);
    // The pose comes from `allocator`, the one passed in for the constant, so it outlasts the set
    // bindings destroyed right after.
    SampleReferencePose(constant, *reference->GetRuntimeClip(), *setBindings, allocator,
                        settings.additiveReferencePoseTime);
    DestroyAnimationSetBindings(setBindings, bindingAllocator);
}

void EnsureClipBuilt(AnimationClip& clip)
{
    if (clip.NeedsConstantBuild())
        BuildClipConstant(clip);
}

// Rebuilds from scratch: the old constant is cleared first, and a legacy clip returns with none.
// Other clips end with a constant, an empty one if there is nothing to build.
void BuildClipConstant(AnimationClip& clip)
{
    using namespace ClipConstantBuildDetail;
    clip.ClearConstant();
    if (clip.IsLegacy())
        return;
    // Invalidated before GetRange so that the builder's start and stop times come from the present
    // curves, and again at the end, once the new constant is in place.
    clip.InvalidateRange();
    const std::pair<float, float> range = clip.GetRange();
    KinetraClipBuilder builder;
    builder.m_StartTime = range.first;
    builder.m_StopTime = range.second;
    builder.m_HasEvents = !clip.GetEvents().empty();
    builder.m_SampleRate = clip.GetSampleRate();
    clip.m_HasGenericRootTransform = false;
    clip.m_HasMotionFloatCurves = false;
    for (const FloatCurve& curve : clip.GetFloatCurves())
    {
        if (IsMotionCurve(curve))
        {
            clip.m_HasMotionFloatCurves = true;
            break;
        }
    }

    const float rate = clip.GetSampleRate();
    const bool highQuality = clip.UsesHighQualityCurve();
    BakedCurves<Vector3f> vectors;
    BakedCurves<Quaternionf> quaternions;
    BakedCurves<float> floats;
    for (const Vector3Curve& entry : clip.GetPositionCurves())
    {
        // An empty path means the curve moves the animator's own transform. Position, rotation and
        // Euler curves set the flag, but scale curves don't.
        clip.m_HasGenericRootTransform |= entry.path.empty();
        AddPositionCurve(vectors.Use(entry.curve, rate), entry.path.c_str(), builder, highQuality);
    }
    for (const QuaternionCurve& entry : clip.GetRotationCurves())
    {
        clip.m_HasGenericRootTransform |= entry.path.empty();
        AddRotationCurve(quaternions.Use(entry.curve, rate), entry.path.c_str(), builder, highQuality);
    }
    for (const Vector3Curve& entry : clip.GetEulerCurves())
    {
        clip.m_HasGenericRootTransform |= entry.path.empty();
        AddEulerCurve(vectors.Use(entry.curve, rate), entry.path.c_str(), builder, highQuality);
    }
    for (const Vector3Curve& entry : clip.GetScaleCurves())
        AddScaleCurve(vectors.Use(entry.curve, rate), entry.path.c_str(), builder, highQuality);

    // A tool that builds clips without the animation module still binds their curves by name.
    std::optional<GenericAnimationBindingCache> toolBinder;
    const GenericAnimationBindingCache* binder = GetGenericAnimationBindingCache();
    // The fallback binder is created only when there is no shared one. Its optional is declared
    // outside the loops, so the pointer holds for both of them.
    if (binder == nullptr)
        binder = &toolBinder.emplace();
    for (const FloatCurve& entry : clip.GetFloatCurves())
    {
        if (!HasUsableClass(entry, clip))
            continue;
        GenericBinding binding;
        binder->GenerateBinding(entry.path.c_str(), entry.classID, entry.script, entry.attribute.c_str(), false,
                                binding);
        AddFloatCurve(floats.Use(entry.curve, rate), binding, builder, highQuality);
    }
    for (const PPtrCurve& entry : clip.GetPPtrCurves())
    {
        if (!HasUsableClass(entry, clip))
            continue;
        GenericBinding binding;
        // The flag is true for object references and false for the float curves above. These
        // curves skip BakedCurves and go to the builder as they are.
        binder->GenerateBinding(entry.path.c_str(), entry.classID, entry.script, entry.attribute.c_str(), true,
                                binding);
        AddPPtrCurve(entry, binding, builder);
    }

    kinetra::memory::ChainedAllocator& allocator = clip.GetConstantAllocator();
    // The value count is read only after PrepareBuild has succeeded; a failed build and a build
    // without values both take the branch with the empty constant.
    if (PrepareBuild(builder) && builder.m_ValueCount != 0)
    {
        AnimationClipBindingConstant bindings;
        kinetra::ClipMuscleConstant* constant = BuildClip(builder, bindings, allocator);
        // Read before the clip holds the constant, which then answers for its loop flag.
        const bool human = clip.IsHumanMotion();
        const KinetraClipSettings settings = clip.GetBuildSettings();
        // The set binding of the reference pose reads the clip's constant and bindings.
        clip.m_MuscleClip = constant;
        clip.m_ClipBindingConstant = std::move(bindings);
        // Gives the clip a matching size while ApplyClipSettings works on it; `bindings` has been
        // moved from by now, so only the clip's member may be used.
        clip.m_MuscleClipSize = kinetra::MeasureClipMuscleConstant(*constant);
        ApplyClipSettings(clip, settings, human, *constant, allocator);
        // Measured again: the reference pose adds to the bytes a copy of the constant needs.
        clip.m_MuscleClipSize = kinetra::MeasureClipMuscleConstant(*constant);
    }
    else
    {
        // The clip still gets a default-constructed constant, so m_MuscleClip points to an object
        // even with nothing to play, and a size of 0 goes with it.
        clip.m_MuscleClip =
            new (allocator.Allocate(sizeof(kinetra::ClipMuscleConstant), kConstantAlignment)) kinetra::ClipMuscleConstant;
        clip.m_MuscleClipSize = 0;
    }
    clip.InvalidateRange();
}
