/*
 * Builds the record that ties an animation set's values to one animator's live objects, in two
 * forms: one matches transform bindings to the collected transforms by path hash, the other goes
 * through the avatar's skeleton nodes. Both collect the transforms below the root, settle how many
 * transform bindings survive trimming, carve the record, bind the properties, then create the
 * value storage. The order matters: the counts fix the block's size, targets must be set before
 * they are tracked for destruction, and defaults are read last, through the targets and indices
 * set earlier. A failed block allocation returns null before anything is tracked.
 */
#include "Modules/Animation/Bindings/AnimationSetBindingConstant.h"

#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <new>

namespace AnimationSetBindingConstantDetail
{
constexpr uint64_t kBlockAlignment = 64;
constexpr uint64_t kPartAlignment = 8;

// Rounds up to a multiple of 8: 13 gives (13 + 7) & ~7 = 16, and 16 stays 16. The mask works only
// while kPartAlignment is a power of two.
uint64_t RoundUp(uint64_t size)
{
    return (size + kPartAlignment - 1) & ~(kPartAlignment - 1);
}

// Searches in collection order, which starts at the root and puts a parent before its children.
// When several transforms share a path hash, as siblings of one name do, the first collected one
// is taken.
int32_t FirstWithHash(const dynamic_array<CollectedTransform>& entries, uint32_t hash)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].pathHash == hash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The same first-match rule, by avatar node. Callers must rule out -1 first: transforms without a
// node carry that value, so the first of them would match.
int32_t FirstWithNode(const dynamic_array<CollectedTransform>& entries, int32_t node)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].node == node)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// What the block holds besides the header.
struct Counts
{
    // Stays 0 in the optimized form, which has no transform array.
    uint32_t transforms = 0;
    uint32_t floats = 0;
    uint32_t discretes = 0;
    uint32_t references = 0;
    uint32_t exposed = 0; // bytes, optimized form only
};

// The header, then (in this order, each 8-aligned) the transform array or the exposed bytes, and
// the float, reference and discrete arrays; every entry unbound.
AnimationSetBindingConstant* CarveRecord(const Counts& counts, bool optimized, kinetra::RuntimeBaseAllocator& allocator)
{
    // The first count is widened so that the whole sum is done in 64 bits and cannot wrap at 32.
    const uint64_t entries = uint64_t(counts.transforms) + counts.floats + counts.discretes + counts.references;
    // The hierarchy form's writes by target: at most one a transform binding.
    const uint64_t writes = optimized ? 0 : counts.transforms;
    // Has to cover every part carved below, padding included, so a new array in the record needs a
    // term here too. Entries are rounded up one by one, which gives at least what the arrays of
    // them take.
    const uint64_t size = RoundUp(sizeof(AnimationSetBindingConstant)) + entries * RoundUp(sizeof(BoundValue)) +
                          RoundUp(writes * sizeof(TransformWrite)) + RoundUp(writes * sizeof(TransformWriteStep)) +
                          RoundUp(counts.exposed);
    void* block = allocator.Allocate(size, kBlockAlignment);
    if (block == nullptr)
        return nullptr;
    kinetra::memory::InPlaceAllocator carve(block, size);
    // The header is carved first, so its address is the block's, which ReleaseAnimationSetBindings
    // later hands to Deallocate to free all the parts at once. Placement new gives the fields
    // their defaults; the transform fields keep them in the optimized form.
    auto* record = new (carve.Allocate(sizeof(AnimationSetBindingConstant), kPartAlignment)) AnimationSetBindingConstant;
    const auto array = [&](uint32_t count)
    { return kinetra::memory::NewFilledArray(carve, count, BoundValue{}, kPartAlignment); };
    if (optimized)
    {
        record->exposedCount = counts.exposed;
        record->exposedScaled = kinetra::memory::NewZeroedArray<uint8_t>(carve, counts.exposed, kPartAlignment);
    }
    else
    {
        record->transformBindingCount = counts.transforms;
        record->transformBindings = array(counts.transforms);
        record->transformWrites =
            kinetra::memory::NewFilledArray(carve, counts.transforms, TransformWrite{}, kPartAlignment);
        // One place per binding is enough: BuildTransformWrites opens at most one write for a
        // binding, and a plan makes at most one step from a write.
        record->writePlan.steps =
            kinetra::memory::NewFilledArray(carve, counts.transforms, TransformWriteStep{}, kPartAlignment);
    }
    record->floatBindingCount = counts.floats;
    record->floatBindings = array(counts.floats);
    record->referenceBindingCount = counts.references;
    record->referenceBindings = array(counts.references);
    record->discreteBindingCount = counts.discretes;
    record->discreteBindings = array(counts.discretes);
    // The int values hold the discretes first and the references after them: with 3 discretes,
    // reference 0 reads int value 3 and reference 1 reads int value 4.
    record->referenceValueOffset = counts.discretes;
    return record;
}

// The transform bindings kept and the value count, after trimming when asked.
struct Trim
{
    uint32_t kept = 0;
    uint32_t valueCount = 0;
    // Also true when trimming is asked for and the set has no constant transforms, as the changed
    // count then equals the animated count.
    bool allAtDefault = false;
};

// The value count shrinks only when all constant transforms go. With 10 bindings, 6 of them
// animated, and no constant one differing, changed is 6: 6 are kept and the value count drops by
// 4. If binding 7 differs, changed is 8: 8 are kept and the value count stays whole.
Trim TrimTransforms(const AnimationSetBindings& set, bool trim, uint32_t changed)
{
    const kinetra::ValueArrayConstant* constant = set.m_AnimationSet->m_Constant;
    Trim result;
    result.kept = trim ? changed : set.m_TransformBindingCount;
    result.allAtDefault = trim && changed == set.m_AnimatedTransformCount;
    result.valueCount = constant->m_Count;
    if (result.allAtDefault)
        result.valueCount -= set.m_TransformBindingCount - result.kept;
    return result;
}

// The kind's place in a TransformWrite, -1 for a kind no transform write takes.
int32_t WriteKindOf(int32_t kind)
{
    // Both rotation kinds share one place because their values are numbered in one sequence.
    switch (static_cast<TransformBindingKind>(kind))
    {
        case TransformBindingKind::kPosition:
            return TransformWrite::kPosition;
        case TransformBindingKind::kRotation:
        case TransformBindingKind::kEulerRotation:
            return TransformWrite::kRotation;
        case TransformBindingKind::kScale:
            return TransformWrite::kScale;
    }
    return -1;
}

// The record's transform bindings gathered by target (entryIndex names each binding's collected
// transform): each kind's value index counts the kind's bindings before it, bound or not.
void BuildTransformWrites(AnimationSetBindingConstant& record, const int32_t* entryIndex, size_t collected)
{
    // For each collected transform, the write now being filled for it; -1 until its first bound
    // binding.
    dynamic_array<int32_t> writeOf(collected, int32_t(-1), kMemTempAlloc);
    int32_t next[TransformWrite::kKinds] = {0, 0, 0};
    for (uint32_t i = 0; i < record.transformBindingCount; ++i)
    {
        const int32_t kind = WriteKindOf(record.transformBindings[i].kind);
        if (kind < 0)
            continue;
        // Counted before the checks below, because an unbound binding still owns a value. With
        // position bindings on A, B and C and B unbound, C must still get index 2; counting later
        // would give it B's value.
        const int32_t value = next[kind]++;
        const int32_t at = entryIndex[i];
        if (at < 0 || record.transformBindings[i].target == nullptr)
            continue;
        int32_t& write = writeOf[static_cast<size_t>(at)];
        // A second binding of the same kind on one transform opens a new write instead of
        // replacing the index. Position, rotation, position on A gives write 0 with position 0 and
        // rotation 0, then write 1 with position 1, so the later value is written last.
        if (write < 0 || record.transformWrites[write].value[kind] >= 0)
            write = static_cast<int32_t>(record.transformWriteCount++);
        record.transformWrites[write].target = record.transformBindings[i].target;
        record.transformWrites[write].value[kind] = value;
    }
}

// Property entries bound on the transform each binding's entry names (-1: left unbound).
template <class EntryOf>
void BindProperties(const AnimationSetBindings& set, AnimationSetBindingConstant& record,
                    const dynamic_array<CollectedTransform>& entries, const IAnimationPropertyBinder* binder,
                    EntryOf entryOf)
{
    if (binder == nullptr)
        return;
    const auto bind = [&](const GenericBinding* bindings, BoundValue* out, uint32_t count, bool reference)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t at = entryOf(bindings[i]);
            if (at < 0)
                continue;
            Transform& transform = *entries[at].transform;
            if (reference)
                binder->BindReferenceProperty(bindings[i], transform, out[i]);
            else
                binder->BindFloatProperty(bindings[i], transform, out[i]);
        }
    };
    // Discrete values are bound through the float call as well, in step with ReadBindingDefaults
    // and ApplyDiscreteBindings, which use the float accessors for them.
    bind(set.m_FloatBindings, record.floatBindings, record.floatBindingCount, false);
    bind(set.m_ReferenceBindings, record.referenceBindings, record.referenceBindingCount, true);
    bind(set.m_IntBindings, record.discreteBindings, record.discreteBindingCount, false);
}

// The root's index of each kind over the first count transform bindings; isRoot(i) tells whether
// binding i drives the root.
template <class IsRoot> void FindRootIndices(const AnimationSetBindings& set, uint32_t count, AnimationSetBindingConstant& record, IsRoot isRoot)
{
    // Each counter advances for every binding of its kind, root or not, so it matches the
    // binding's place in the value array. If the root has two bindings of a kind, the later index
    // stays; if it has none, the record's default does.
    int32_t position = 0, rotation = 0, scale = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const bool root = isRoot(i);
        switch (static_cast<TransformBindingKind>(set.m_TransformBindings[i].attribute))
        {
            case TransformBindingKind::kPosition:
                if (root)
                    record.rootPositionIndex = position;
                ++position;
                break;
            case TransformBindingKind::kRotation:
            case TransformBindingKind::kEulerRotation:
                if (root)
                    record.rootRotationIndex = rotation;
                ++rotation;
                break;
            case TransformBindingKind::kScale:
                if (root)
                    record.rootScaleIndex = scale;
                ++scale;
                break;
        }
    }
}

// Leaves transforms and exposed at 0; each builder fills in the one its form uses.
Counts PropertyCounts(const AnimationSetBindings& set)
{
    Counts counts;
    counts.floats = set.m_FloatBindingCount;
    counts.discretes = set.m_IntBindingCount;
    counts.references = set.m_ReferenceBindingCount;
    return counts;
}

// Gives the table from avatar node to human bone, where -1 means no bone. Without an avatar or a
// human skeleton with nodes the result is null and count is 0, so callers test both the pointer
// and the node against count.
const int32_t* HumanOfAvatarNode(const kinetra::AvatarConstant* avatar, uint32_t& count)
{
    count = 0;
    if (avatar == nullptr)
        return nullptr;
    const kinetra::Human* human = avatar->m_Human.Get();
    const kinetra::Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    if (humanSkeleton == nullptr || humanSkeleton->m_Count == 0)
        return nullptr;
    count = avatar->m_HumanSkeletonReverseIndexCount;
    return avatar->m_HumanSkeletonReverseIndexArray.Get();
}
} // namespace AnimationSetBindingConstantDetail

using namespace AnimationSetBindingConstantDetail;

// Matches each transform binding to a collected transform once, in entryIndex; trimming, the
// transform writes and the node indices all reuse that result, so they agree on which bindings are
// bound. The value storage keeps a pointer to the set, not a copy.
AnimationSetBindingConstant* CreateBindingConstantForHierarchy(const AnimationSetBindings& set, Transform& root,
                                                               const kinetra::AvatarConstant* avatar,
                                                               bool trimTransforms,
                                                               const IAnimationPropertyBinder* binder,
                                                               kinetra::RuntimeBaseAllocator& allocator)
{
    dynamic_array<CollectedTransform> entries(kMemTempAlloc);
    CollectTransforms(root, kinetra::PathHash(), entries, avatar, AvatarBindingMode::kHierarchy);

    // Human bones are driven by the avatar, not by transform bindings.
    uint32_t humanCount = 0;
    const int32_t* humanOfNode = HumanOfAvatarNode(avatar, humanCount);
    dynamic_array<int32_t> entryIndex(set.m_TransformBindingCount, int32_t(-1), kMemTempAlloc);
    for (uint32_t i = 0; i < set.m_TransformBindingCount; ++i)
    {
        int32_t at = FirstWithHash(entries, set.m_TransformBindings[i].path);
        // The root is exempt, so its own bindings stay bound even where the avatar maps its node
        // to a human bone.
        if (at >= 0 && humanOfNode != nullptr && entries[at].transform != &root)
        {
            const int32_t node = entries[at].node;
            if (node >= 0 && static_cast<uint32_t>(node) < humanCount && humanOfNode[node] != -1)
                at = -1;
        }
        entryIndex[i] = at;
    }

    const uint32_t changed =
        trimTransforms ? CountChangedTransformBindings(set, entries.data(), entryIndex.data(), avatar,
                                                       AvatarBindingMode::kHierarchy)
                       : set.m_TransformBindingCount;
    const Trim trim = TrimTransforms(set, trimTransforms, changed);
    Counts counts = PropertyCounts(set);
    counts.transforms = trim.kept;
    AnimationSetBindingConstant* record = CarveRecord(counts, false, allocator);
    if (record == nullptr)
        return nullptr;
    record->transformsAtDefault = trim.allAtDefault;

    for (uint32_t i = 0; i < trim.kept; ++i)
    {
        BoundValue& entry = record->transformBindings[i];
        entry.kind = static_cast<int32_t>(set.m_TransformBindings[i].attribute);
        // An unmatched binding keeps its place with a null target. Dropping it would shift the
        // value indices counted over this array.
        entry.target = entryIndex[i] >= 0 ? entries[entryIndex[i]].transform : nullptr;
    }
    BuildTransformWrites(*record, entryIndex.data(), entries.size());
    // Compares targets, so it has to follow the loop that fills them.
    FindRootIndices(set, trim.kept, *record, [&](uint32_t i) { return record->transformBindings[i].target == &root; });
    // Looks the path up afresh instead of using entryIndex: a human bone is left out for transform
    // values, yet properties on its object are still bound.
    BindProperties(set, *record, entries, binder,
                   [&](const GenericBinding& binding) { return FirstWithHash(entries, binding.path); });

    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    record->bindingValues =
        CreateBindingValues(set, *set.m_AnimationSet->m_Constant, trim.valueCount, avatar, allocator);
    // Writes into the node indices that CreateBindingValues has just allocated.
    AssignTransformValueIndices(set, skeleton, trim.kept, entryIndex.data(), entries.data(),
                                AvatarBindingMode::kHierarchy, record->bindingValues->nodeIndices);
    TrackBindingTargets(*record);
    ReadBindingDefaults(*record, avatar, AvatarBindingMode::kHierarchy);
    return record;
}

// Collected transforms serve only to bind properties and to recognise the root here; transform
// values are tied to skeleton nodes through nodeIndices.
AnimationSetBindingConstant* CreateBindingConstantForSkeleton(const AnimationSetBindings& set, Transform& root,
                                                              const kinetra::AvatarConstant* avatar,
                                                              const AvatarTransformBindings* exposed,
                                                              bool trimTransforms,
                                                              const IAnimationPropertyBinder* binder,
                                                              kinetra::RuntimeBaseAllocator& allocator)
{
    dynamic_array<CollectedTransform> entries(kMemTempAlloc);
    CollectTransforms(root, kinetra::PathHash(), entries, avatar, AvatarBindingMode::kOptimized);
    const uint32_t changed =
        trimTransforms ? CountChangedTransformBindings(set, nullptr, nullptr, avatar, AvatarBindingMode::kOptimized)
                       : set.m_TransformBindingCount;
    const Trim trim = TrimTransforms(set, trimTransforms, changed);
    Counts counts = PropertyCounts(set);
    counts.exposed = exposed != nullptr ? static_cast<uint32_t>(exposed->exposedCount) : 0;
    AnimationSetBindingConstant* record = CarveRecord(counts, true, allocator);
    if (record == nullptr)
        return nullptr;
    record->transformsAtDefault = trim.allAtDefault;

    // A node is marked when a scale is animated on it, or on an ancestor with no human bone between.
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    dynamic_array<uint8_t> scaled(nodes, uint8_t(0), kMemTempAlloc);
    // Runs over the whole set, so a scale binding that trimming drops still marks its node.
    for (uint32_t i = 0; i < set.m_TransformBindingCount && skeleton != nullptr; ++i)
    {
        const TransformBindingKey& binding = set.m_TransformBindings[i];
        if (binding.attribute != static_cast<uint32_t>(TransformBindingKind::kScale))
            continue;
        const int32_t node = kinetra::FindSkeletonNode(*skeleton, binding.path);
        if (node >= 0)
            scaled[node] = 1;
    }
    uint32_t humanCount = 0;
    const int32_t* humanOfNode = HumanOfAvatarNode(avatar, humanCount);
    // One pass suffices because a parent counts only when its index is smaller, so its mark is
    // already final. With a scale on node 1, parents 2 to 1 and 3 to 2, and node 2 a human bone,
    // node 1 stays marked, node 2 is cleared, and node 3 inherits nothing.
    for (uint32_t node = 1; node < nodes; ++node)
    {
        const int32_t parent = skeleton->m_Node[node].m_ParentId;
        if (humanOfNode != nullptr && node < humanCount && humanOfNode[node] != -1)
            scaled[node] = 0;
        else if (parent >= 0 && static_cast<uint32_t>(parent) < node && scaled[parent] != 0)
            scaled[node] = 1;
    }
    for (uint32_t i = 0; i < record->exposedCount; ++i)
    {
        // A node outside the skeleton's range reads as not scaled.
        const int32_t node = exposed->exposedTransforms[i].node;
        record->exposedScaled[i] = node >= 0 && static_cast<uint32_t>(node) < nodes ? scaled[node] : 0;
    }

    // A binding whose path names no skeleton node stays unbound.
    BindProperties(set, *record, entries, binder,
                   [&](const GenericBinding& binding)
                   {
                       const int32_t node = skeleton != nullptr ? kinetra::FindSkeletonNode(*skeleton, binding.path) : -1;
                       return node >= 0 ? FirstWithNode(entries, node) : -1;
                   });
    // With no transform array to compare targets in, the root is recognised by the first collected
    // transform that has the binding's path.
    FindRootIndices(set, trim.kept, *record,
                    [&](uint32_t i)
                    {
                        const int32_t at = FirstWithHash(entries, set.m_TransformBindings[i].path);
                        return at >= 0 && entries[at].transform == &root;
                    });

    record->bindingValues =
        CreateBindingValues(set, *set.m_AnimationSet->m_Constant, trim.valueCount, avatar, allocator);
    // No entryIndex is needed, since this mode finds the node from the binding's path. The indices
    // must be set before ReadBindingDefaults, which uses them here to copy the avatar's pose into
    // the values.
    AssignTransformValueIndices(set, skeleton, trim.kept, nullptr, entries.data(), AvatarBindingMode::kOptimized,
                                record->bindingValues->nodeIndices);
    TrackBindingTargets(*record);
    ReadBindingDefaults(*record, avatar, AvatarBindingMode::kOptimized);
    return record;
}
