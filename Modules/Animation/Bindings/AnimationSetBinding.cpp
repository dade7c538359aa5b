/*
 * Merges the curve bindings of several clips into one list without duplicates, and gives each
 * usable clip maps from a merged value's index to that clip's own curve position.
 * CreateAnimationSetBindings drives it: collect the clips, form the union, find which transform
 * values stay constant, sort, number the values per kind, then write the maps, the value table and
 * the binding arrays. One sorted order serves both numbering and arrays, so a float's index is
 * also its place in m_FloatBindings. The result is freed by DestroyAnimationSetBindings through
 * the same allocator.
 */
#include "Modules/Animation/Bindings/AnimationSetBinding.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

using kinetra::RuntimeBaseAllocator;
using kinetra::ValueType;

namespace AnimationSetBindingDetail
{
// The largest difference per component at which the constants of two clips still count as equal.
constexpr float kConstantTolerance = 1e-6f;
// The widest transform value is a quaternion, with four components.
constexpr uint32_t kMaxTransformValues = 4;
constexpr int32_t kNoIndex = -1;

// The numeric order matters: the sort puts the larger value first, so animated bindings come
// before constant ones.
enum class Constancy : int32_t
{
    kUnseen = 0,
    kConstant = 2,
    kAnimated = 3,
};

// One binding of the union with what the set makes of it.
struct UniqueBinding
{
    // The binding as first seen. Where clips mix quaternion and Euler curves for one transform,
    // its attribute is that of the first clip.
    GenericBinding binding;
    ValueType kind = ValueType::kUnset;
    // Counted within its kind, not over the whole union; stays kNoIndex for a binding that gets no
    // kind.
    int32_t index = kNoIndex;
    Constancy constancy = Constancy::kUnseen;
    float constants[kMaxTransformValues] = {};
    // The next unique binding of the same hash, or kNoIndex.
    int32_t next = kNoIndex;
};

// A clip that takes part: its entry and what its constant tells.
struct ClipInput
{
    // Points into the set's clip array, which is allocated once at full size and so doesn't move.
    AnimationSetClip* entry = nullptr;
    const AnimationClip* clip = nullptr;
    const kinetra::ClipMuscleConstant* constant = nullptr;
};

bool IsRotation(uint32_t attribute)
{
    return attribute == uint32_t(TransformBindingKind::kRotation) ||
           attribute == uint32_t(TransformBindingKind::kEulerRotation);
}

// Quaternion and Euler curves of one transform animate one rotation.
uint32_t RotationAsOne(uint32_t attribute)
{
    return attribute == uint32_t(TransformBindingKind::kEulerRotation) ? uint32_t(TransformBindingKind::kRotation)
                                                                         : attribute;
}

bool IsTransformBinding(const GenericBinding& binding)
{
    return binding.typeID == Transform::GetTypeStatic()->classID;
}

uint32_t HashBinding(const GenericBinding& binding)
{
    // Bindings that SameBinding calls equal must hash alike, so both rotation attributes share one
    // term. Type, script and custom type are left out; bindings that differ just in those share a
    // hash and are told apart along the chain.
    return binding.path ^ (IsRotation(binding.attribute) ? 0x20002u : binding.attribute * 0x10001u);
}

bool SameScript(const PPtr<Object>& lhs, const PPtr<Object>& rhs)
{
    // Equal IDs settle it without resolving anything. Otherwise two script objects match when they
    // stand for the same script class, and an ID that resolves to no script matches nothing else.
    if (lhs.GetInstanceID() == rhs.GetInstanceID())
        return true;
    const MonoScript* a = DynamicObjectCast<MonoScript>(lhs.Resolve());
    const MonoScript* b = DynamicObjectCast<MonoScript>(rhs.Resolve());
    return a != nullptr && b != nullptr && a->GetScriptClass() != nullptr && a->GetScriptClass() == b->GetScriptClass();
}

bool SameBinding(const GenericBinding& lhs, const GenericBinding& rhs)
{
    // The custom type is ignored between rotations because an Euler binding keeps its rotation
    // order there, which doesn't change what is animated.
    const bool bothRotations = IsRotation(lhs.attribute) && IsRotation(rhs.attribute);
    return lhs.path == rhs.path && (lhs.attribute == rhs.attribute || bothRotations) && lhs.typeID == rhs.typeID &&
           lhs.isPPtrCurve == rhs.isPPtrCurve && (lhs.customType == rhs.customType || bothRotations) &&
           SameScript(lhs.script, rhs.script);
}

// Transforms come first, grouped by attribute and then by path, with quaternion and Euler
// rotations in one group. Other bindings go by type, reference flag, custom type, path, script and
// attribute. Ties are left to the stable sort, which keeps first-seen order.
bool BindingBefore(const GenericBinding& lhs, const GenericBinding& rhs)
{
    const bool lhsTransform = IsTransformBinding(lhs);
    const bool rhsTransform = IsTransformBinding(rhs);
    if (lhsTransform && rhsTransform)
    {
        if (RotationAsOne(lhs.attribute) != RotationAsOne(rhs.attribute))
            return RotationAsOne(lhs.attribute) < RotationAsOne(rhs.attribute);
        return lhs.path < rhs.path;
    }
    if (lhsTransform != rhsTransform)
        return lhsTransform;
    if (lhs.typeID != rhs.typeID)
        return lhs.typeID < rhs.typeID;
    if (lhs.isPPtrCurve != rhs.isPPtrCurve)
        return lhs.isPPtrCurve < rhs.isPPtrCurve;
    if (lhs.customType != rhs.customType)
        return lhs.customType < rhs.customType;
    if (lhs.path != rhs.path)
        return lhs.path < rhs.path;
    if (lhs.script.GetInstanceID() != rhs.script.GetInstanceID())
        return lhs.script.GetInstanceID() < rhs.script.GetInstanceID();
    return RotationAsOne(lhs.attribute) < RotationAsOne(rhs.attribute);
}

// The union of the bindings, found by hash.
class BindingUnion
{
public:
    int32_t Find(const GenericBinding& binding) const
    {
        const int32_t* first = m_ByHash.find_value(HashBinding(binding));
        // The map stores index + 1, so a stored 5 starts the chain at index 4.
        for (int32_t at = first != nullptr ? *first - 1 : kNoIndex; at != kNoIndex; at = m_Unique[at].next)
        {
            if (SameBinding(m_Unique[at].binding, binding))
                return at;
        }
        return kNoIndex;
    }
    int32_t Insert(const GenericBinding& binding)
    {
        const int32_t found = Find(binding);
        if (found != kNoIndex)
            return found;
        const int32_t index = int32_t(m_Unique.size());
        UniqueBinding& added = m_Unique.emplace_back();
        added.binding = binding;
        // A new key starts at 0, so next becomes -1 and ends the chain. If indices 0 and 3 share a
        // hash, the second insert sets next of 3 to 0 and stores 4: the newest binding heads the
        // chain.
        int32_t& first = m_ByHash[HashBinding(binding)];
        added.next = first - 1;
        first = index + 1;
        return index;
    }
    // Inserting may move the array, so references to its elements hold just until the next insert.
    dynamic_array<UniqueBinding>& Unique() { return m_Unique; }

private:
    dynamic_array<UniqueBinding> m_Unique{kMemTempAlloc};
    // Holds index + 1: a new entry's value starts at 0.
    core::hash_map<uint32_t, int32_t> m_ByHash{kMemTempAlloc};
};

// A clip numbers its curves streamed, then dense, then constant. With 10 streamed and 5 dense
// curves, the constant ones start at 15.
uint32_t ConstantCurveStart(const kinetra::ClipMuscleConstant& constant)
{
    const kinetra::Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount : 0;
}

// The constant values of curves first .. first + count, false when the clip has not that many.
bool ReadConstants(const kinetra::ClipMuscleConstant& constant, uint32_t first, uint32_t count, float* out)
{
    const kinetra::Clip* clip = constant.m_Clip.Get();
    const uint32_t start = ConstantCurveStart(constant);
    // The sum is made in 64 bits so that it can't wrap. With start 15 and 6 constant values, first
    // 18 and count 3 give 3 + 3 = 6 and pass; first 19 gives 7 and fails.
    if (clip == nullptr || first < start || uint64_t(first - start) + count > clip->m_ConstantClip.m_DataCount)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = clip->m_ConstantClip.data.Get()[first - start + i];
    return true;
}

// Called once per clip and binding. The state moves from unseen to constant to animated and never
// back, so one animating clip decides for the whole set.
void UpdateConstancy(UniqueBinding& unique, const kinetra::ClipMuscleConstant& constant, uint32_t position,
                     uint32_t count)
{
    // Streamed and dense curves change over time, and bindings outside transforms are treated as
    // animated even when their curve is constant.
    if (position < ConstantCurveStart(constant) || !IsTransformBinding(unique.binding))
    {
        unique.constancy = Constancy::kAnimated;
        return;
    }
    // Zeroed so that the components a three-value binding lacks are stored as 0.
    float values[kMaxTransformValues] = {};
    if (!ReadConstants(constant, position, std::min(count, kMaxTransformValues), values))
    {
        unique.constancy = Constancy::kAnimated;
        return;
    }
    if (unique.constancy == Constancy::kUnseen)
    {
        unique.constancy = Constancy::kConstant;
        std::copy(values, values + kMaxTransformValues, unique.constants);
    }
    else if (unique.constancy == Constancy::kConstant)
    {
        for (uint32_t i = 0; i < count && i < kMaxTransformValues; ++i)
        {
            // Written as a negated comparison so that a NaN difference also makes the value
            // animated.
            if (!(std::fabs(values[i] - unique.constants[i]) <= kConstantTolerance))
                unique.constancy = Constancy::kAnimated;
        }
    }
}

template <class T> T* CopyOut(const dynamic_array<T>& values, RuntimeBaseAllocator& allocator)
{
    T* out = kinetra::memory::NewArray<T>(allocator, uint32_t(values.size()));
    std::copy(values.begin(), values.end(), out);
    return out;
}

int16_t* NewMap(RuntimeBaseAllocator& allocator, uint32_t count, int16_t fill)
{
    int16_t* map = kinetra::memory::NewZeroedArray<int16_t>(allocator, count, alignof(int16_t));
    // A null map gives an empty range, so nothing is written through it.
    std::fill(map, map + (map != nullptr ? count : 0), fill);
    return map;
}

struct GroupCounts
{
    // The lengths of the per-kind maps. In the end ints covers both integer curves and object
    // references, which share one index range.
    uint32_t positions = 0, rotations = 0, scales = 0, floats = 0, ints = 0;
};

// A curve position a 16-bit map can hold, else none.
int16_t MapEntry(uint32_t position)
{
    // Position 32767 still fits; 32768 becomes -1, the same mark as for a value the clip doesn't
    // have.
    return position <= uint32_t(std::numeric_limits<int16_t>::max()) ? int16_t(position) : int16_t(kNoIndex);
}

// Needs final counts and a numbered union. The maps are as long as the set's values of that kind,
// and entries for values this clip lacks keep the fill value.
void BuildClipMaps(ClipInput& input, const BindingUnion& bindings, dynamic_array<UniqueBinding>& unique,
                   const GroupCounts& counts, RuntimeBaseAllocator& allocator)
{
    kinetra::ClipBindingMaps& maps = input.entry->m_Maps;
    maps.m_PositionMap = NewMap(allocator, counts.positions, kNoIndex);
    maps.m_QuaternionMap = NewMap(allocator, counts.rotations, kNoIndex);
    maps.m_EulerMap = NewMap(allocator, counts.rotations, kNoIndex);
    maps.m_RotationOrder = NewMap(allocator, counts.rotations, 0);
    maps.m_ScaleMap = NewMap(allocator, counts.scales, kNoIndex);
    maps.m_FloatMap = NewMap(allocator, counts.floats, kNoIndex);
    maps.m_IntMap = NewMap(allocator, counts.ints, kNoIndex);
    maps.m_ReferenceFlags = NewMap(allocator, counts.ints, 0);

    uint32_t position = 0;
    uint32_t pastAnimated = 0;
    for (const GenericBinding& binding : input.clip->GetBindingConstant().genericBindings)
    {
        // Walks the clip's curves in binding order, as the constancy pass does. A position, a
        // quaternion and a float start at curves 0, 3 and 7.
        const uint32_t count = IsTransformBinding(binding) ? BindingValueCount(binding.attribute) : 1;
        // The lookup can't fail, since the bindings of these clips were all inserted before.
        const UniqueBinding& value = unique[bindings.Find(binding)];
        const int16_t entry = MapEntry(position);
        const int32_t index = value.index;
        switch (value.kind)
        {
        case ValueType::kPosition:
            maps.m_PositionMap[index] = entry;
            break;
        case ValueType::kScale:
            maps.m_ScaleMap[index] = entry;
            break;
        case ValueType::kQuaternion:
            // Tests the clip's own binding, not the merged one, which may have come from a clip
            // using the other rotation form. Both maps use the same index, so each clip fills the
            // one that fits its curves.
            if (binding.attribute == uint32_t(TransformBindingKind::kEulerRotation))
            {
                maps.m_EulerMap[index] = entry;
                maps.m_RotationOrder[index] = binding.customType;
            }
            else
                maps.m_QuaternionMap[index] = entry;
            break;
        case ValueType::kFloat:
            maps.m_FloatMap[index] = entry;
            break;
        case ValueType::kInt:
            maps.m_IntMap[index] = entry;
            // Tells object references from plain integers, as both are in m_IntMap.
            maps.m_ReferenceFlags[index] = binding.isPPtrCurve != 0 ? 1 : 0;
            break;
        default:
            break;
        }
        position += count;
        // A binding without a kind still takes up curves but doesn't raise the bound, so such
        // bindings at the end are left out.
        if (value.kind != ValueType::kUnset)
            pastAnimated = position;
    }
    uint32_t boundCurves = pastAnimated;
    // Curves named in this array must be covered too; negative entries name none. If the bindings
    // end at 7 and the highest index here is 11, the count becomes 12.
    for (int32_t index : input.constant->m_IndexArray)
    {
        if (index >= 0)
            boundCurves = std::max(boundCurves, uint32_t(index) + 1);
    }
    input.entry->m_BoundCurveCount = boundCurves;
}
} // namespace AnimationSetBindingDetail

// Meaningful for transform attributes alone. Callers test for a transform first and count one
// curve for other bindings, whose attribute could happen to equal a transform kind.
uint32_t BindingValueCount(uint32_t attribute)
{
    switch (attribute)
    {
    case uint32_t(TransformBindingKind::kPosition):
    case uint32_t(TransformBindingKind::kScale):
    case uint32_t(TransformBindingKind::kEulerRotation):
        return 3;
    case uint32_t(TransformBindingKind::kRotation):
        return 4;
    default:
        return 1;
    }
}

AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<AnimationClip*>& clips,
                                                 RuntimeBaseAllocator& allocator)
{
    using namespace AnimationSetBindingDetail;
    namespace memory = kinetra::memory;

    AnimationSet* set = memory::NewRecord<AnimationSet>(allocator);
    set->m_ClipCount = uint32_t(clips.size());
    set->m_Clips = memory::NewArray<AnimationSetClip>(allocator, set->m_ClipCount);
    set->m_GravityWeightIndex = kNoIndex;
    set->m_ReferenceStride = sizeof(int32_t);

    dynamic_array<ClipInput> inputs(kMemTempAlloc);
    for (uint32_t i = 0; i < set->m_ClipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        // Set before the clip is checked, so entry i always stands for clips[i]; a null clip or
        // one without runtime data keeps its slot but gets no maps.
        set->m_Clips[i].m_Clip = clip;
        const kinetra::ClipMuscleConstant* constant = clip != nullptr ? clip->GetRuntimeClip() : nullptr;
        if (constant == nullptr)
            continue;
        set->m_HasRootMotion |= kinetra::HasRootCurves(*constant) || kinetra::HasMotionCurves(*constant);
        // Borrowed from the clip's binding constant, not copied, so the set depends on that table
        // staying alive and unchanged. Destroying the set doesn't free it.
        set->m_Clips[i].m_Maps.m_ReferenceTable = clip->GetBindingConstant().pptrCurveMapping.data();
        set->m_Clips[i].m_Maps.m_ReferenceCount = uint32_t(clip->GetBindingConstant().pptrCurveMapping.size());
        inputs.push_back({&set->m_Clips[i], clip, constant});
    }

    // The union, and which bindings some clip animates.
    BindingUnion bindings;
    for (const ClipInput& input : inputs)
    {
        for (const GenericBinding& binding : input.clip->GetBindingConstant().genericBindings)
            bindings.Insert(binding);
    }
    // Taken after the last insert, so references into the array stay valid from here on.
    dynamic_array<UniqueBinding>& unique = bindings.Unique();
    // A separate pass over the finished union, because each clip's curves are compared with what
    // earlier clips gave for the same binding.
    for (const ClipInput& input : inputs)
    {
        uint32_t position = 0;
        for (const GenericBinding& binding : input.clip->GetBindingConstant().genericBindings)
        {
            const uint32_t count = IsTransformBinding(binding) ? BindingValueCount(binding.attribute) : 1;
            UpdateConstancy(unique[bindings.Find(binding)], *input.constant, position, count);
            position += count;
        }
    }

    // Indices are sorted rather than the bindings themselves: the hash chains and Find refer to
    // places in the union, and moving its elements would break them.
    dynamic_array<uint32_t> order(kMemTempAlloc);
    for (uint32_t i = 0; i < unique.size(); ++i)
        order.push_back(i);
    // Yields animated transforms, then the other bindings, then constant transforms.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (unique[a].constancy != unique[b].constancy)
            return unique[a].constancy > unique[b].constancy;
        return BindingBefore(unique[a].binding, unique[b].binding);
    });

    GroupCounts counts;
    uint32_t integerCount = 0;
    // Each kind counts from 0 in sorted order, so animated positions get lower indices than
    // constant ones.
    for (uint32_t i : order)
    {
        UniqueBinding& value = unique[i];
        const GenericBinding& binding = value.binding;
        if (IsTransformBinding(binding))
        {
            switch (binding.attribute)
            {
            case uint32_t(TransformBindingKind::kPosition):
                value.kind = ValueType::kPosition;
                value.index = int32_t(counts.positions++);
                break;
            case uint32_t(TransformBindingKind::kScale):
                value.kind = ValueType::kScale;
                value.index = int32_t(counts.scales++);
                break;
            case uint32_t(TransformBindingKind::kRotation):
            case uint32_t(TransformBindingKind::kEulerRotation):
                value.kind = ValueType::kQuaternion;
                value.index = int32_t(counts.rotations++);
                break;
            // An unknown transform attribute gets no kind and no index, so no map refers to it.
            default:
                break;
            }
        }
        else if (binding.isPPtrCurve == 0 && binding.isIntegerCurve != 0)
        {
            value.kind = ValueType::kInt;
            value.index = int32_t(integerCount++);
        }
        else if (binding.isPPtrCurve == 0 && !IsAnimatorCurveBinding(binding))
        {
            value.kind = ValueType::kFloat;
            value.index = int32_t(counts.floats++);
        }
    }
    // References are numbered after the integers, in a second pass because the integer total must
    // be known. With 3 integers and 2 references, the references get 3 and 4.
    counts.ints = integerCount;
    for (uint32_t i : order)
    {
        UniqueBinding& value = unique[i];
        if (!IsTransformBinding(value.binding) && value.binding.isPPtrCurve != 0)
        {
            value.kind = ValueType::kInt;
            value.index = int32_t(counts.ints++);
        }
    }

    dynamic_array<GenericBinding> floats(kMemTempAlloc), ints(kMemTempAlloc), references(kMemTempAlloc);
    dynamic_array<TransformBindingKey> transforms(kMemTempAlloc);
    dynamic_array<float> constantValues(kMemTempAlloc);
    AnimationSetBindings* result = memory::NewRecord<AnimationSetBindings>(allocator);
    // Uses the same order as the numbering above; any other order would make the indices point at
    // the wrong bindings.
    for (uint32_t i : order)
    {
        const UniqueBinding& value = unique[i];
        const GenericBinding& binding = value.binding;
        if (IsTransformBinding(binding))
        {
            transforms.push_back({binding.path, binding.attribute});
            // Animated transforms are sorted to the front, so the size at the last one is the
            // length of the animated part.
            if (value.constancy == Constancy::kAnimated)
                result->m_AnimatedTransformCount = uint32_t(transforms.size());
            else
            {
                // Values are packed without gaps, in transform order. A constant position followed
                // by a constant quaternion takes 3 + 4 = 7 floats, so finding one value means
                // adding up the counts before it.
                const uint32_t count = std::min(BindingValueCount(binding.attribute), kMaxTransformValues);
                constantValues.insert(constantValues.end(), value.constants, value.constants + count);
            }
        }
        else if (binding.isPPtrCurve != 0)
            references.push_back(binding);
        else if (binding.isIntegerCurve != 0)
            ints.push_back(binding);
        else if (!IsAnimatorCurveBinding(binding))
            floats.push_back(binding);
    }

    // Runs after the numbering, as the maps are sized by the final counts and filled by index.
    for (ClipInput& input : inputs)
        BuildClipMaps(input, bindings, unique, counts, allocator);

    // Floats, ints, object references, then the transforms' values by path.
    const uint32_t entryCount = uint32_t(floats.size() + ints.size() + references.size() + transforms.size());
    kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(entryCount, ValueType::kFloat, allocator);
    kinetra::ValueConstant* entries = constant->m_ValueArray.Get();
    uint32_t at = 0;
    for (uint32_t i = 0; i < floats.size(); ++i, ++at)
        entries[at] = {floats[i].attribute, uint32_t(ValueType::kFloat), i};
    for (uint32_t i = 0; i < ints.size(); ++i, ++at)
        entries[at] = {ints[i].attribute, uint32_t(ValueType::kInt), i};
    // The offset by the integer count repeats the numbering given to the references above.
    for (uint32_t i = 0; i < references.size(); ++i, ++at)
        entries[at] = {references[i].attribute, uint32_t(ValueType::kInt), uint32_t(ints.size()) + i};
    for (uint32_t i : order)
    {
        const UniqueBinding& value = unique[i];
        if (!IsTransformBinding(value.binding))
            continue;
        // The path serves as the ID here, so position, rotation and scale of one transform are
        // separate entries with the same ID.
        entries[at].m_ID = value.binding.path;
        if (value.kind != ValueType::kUnset)
        {
            entries[at].m_Type = uint32_t(value.kind);
            entries[at].m_Index = uint32_t(value.index);
        }
        // Transforms without a kind also use up an entry, in keeping with entryCount, which counts
        // all of them.
        ++at;
    }
    set->m_Constant = constant;
    const int32_t gravity = kinetra::FindValueIndex(constant, kinetra::NameHash("GravityWeight"));
    // Stores the value's index within its kind, not its place in the table; -1 when no clip has
    // such a value.
    set->m_GravityWeightIndex = gravity != kNoIndex ? int32_t(entries[gravity].m_Index) : kNoIndex;

    // The lists above are temporary, so their contents are copied into memory that lives as long
    // as the result.
    result->m_FloatBindingCount = uint32_t(floats.size());
    result->m_FloatBindings = CopyOut(floats, allocator);
    result->m_IntBindingCount = uint32_t(ints.size());
    result->m_IntBindings = CopyOut(ints, allocator);
    result->m_ReferenceBindingCount = uint32_t(references.size());
    result->m_ReferenceBindings = CopyOut(references, allocator);
    result->m_TransformBindingCount = uint32_t(transforms.size());
    result->m_TransformBindings = CopyOut(transforms, allocator);
    result->m_ConstantValueCount = uint32_t(constantValues.size());
    result->m_ConstantValues = CopyOut(constantValues, allocator);
    result->m_AnimationSet = set;
    return result;
}

AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<PPtr<AnimationClip>>& clips,
                                                 RuntimeBaseAllocator& allocator)
{
    dynamic_array<AnimationClip*> resolved(kMemTempAlloc);
    resolved.reserve(clips.size());
    // Adds one pointer per reference, in order, so a clip that resolves to null still holds its
    // slot in the set.
    for (const PPtr<AnimationClip>& clip : clips)
        resolved.push_back(clip.Resolve());
    return CreateAnimationSetBindings(resolved, allocator);
}

// Takes null as nothing to do. The allocator must be the one the bindings were created with.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->m_FloatBindings);
    allocator.Deallocate(bindings->m_ReferenceBindings);
    allocator.Deallocate(bindings->m_IntBindings);
    allocator.Deallocate(bindings->m_TransformBindings);
    allocator.Deallocate(bindings->m_ConstantValues);
    if (AnimationSet* set = bindings->m_AnimationSet)
    {
        // The maps go before m_Clips, because the clip entries hold the pointers to them.
        for (uint32_t i = 0; i < set->m_ClipCount; ++i)
        {
            kinetra::ClipBindingMaps& maps = set->m_Clips[i].m_Maps;
            for (int16_t* map : {maps.m_PositionMap, maps.m_QuaternionMap, maps.m_EulerMap, maps.m_RotationOrder,
                                 maps.m_ScaleMap, maps.m_FloatMap, maps.m_IntMap, maps.m_ReferenceFlags})
                allocator.Deallocate(map);
        }
        allocator.Deallocate(set->m_Clips);
        kinetra::DestroyValueArrayConstant(set->m_Constant, allocator);
        allocator.Deallocate(set);
    }
    // Freed last, since the arrays and the set are reached through it.
    allocator.Deallocate(bindings);
}
