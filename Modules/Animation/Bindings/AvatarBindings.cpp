/*
 * Moves values between an animator's bindings and the live scene. Collecting the transforms under
 * a root gives path hashes and avatar nodes, from which the human and exposed bindings are built
 * and the set's values are matched. Defaults are read into a value array; after evaluation the
 * float, discrete, reference and transform values are written back, and targets are marked or
 * woken only where a value changed. Transform writes go straight into hierarchy slots, so pending
 * jobs have to be completed first, and a plan kept in the record avoids looking the slots up each
 * time. Records hold raw target pointers, which destruction events clear, so a record has to be
 * released through its release function before its memory goes.
 */
#include "Modules/Animation/Bindings/AvatarBindings.h"

#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/EulerConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using kinetra::float4;

namespace AvatarBindingsDetail
{
// Degrees per radian as the comparison with stored Euler defaults uses it.
constexpr float kDegreesPerRadian = 57.2957763671875f;
// An absolute limit for one component, applied alike to positions, scales, quaternion parts and
// Euler angles in degrees.
constexpr float kDefaultTolerance = 1e-5f;

const char* NameOf(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// A linear search; for a repeated id the first index is returned.
int32_t IndexOf(const uint32_t* ids, uint32_t count, uint32_t id)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The two modes search different tables: the skeleton's own nodes for a kept hierarchy, the
// avatar's list of name ids for an optimized one. Either way -1 means the transform has no avatar
// node.
int32_t NodeOf(const kinetra::AvatarConstant* avatar, uint32_t hash, AvatarBindingMode mode)
{
    if (avatar == nullptr)
        return -1;
    if (mode == AvatarBindingMode::kHierarchy)
    {
        const kinetra::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
        return skeleton != nullptr ? kinetra::FindSkeletonNode(*skeleton, hash) : -1;
    }
    return IndexOf(avatar->m_SkeletonNameIDArray.Get(), avatar->m_SkeletonNameIDCount, hash);
}

float4 ToFloat4(const Vector3f& v)
{
    return {v.x, v.y, v.z, 0};
}

float4 ToFloat4(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

// q / |q|, or the identity for a quaternion of (nearly) no length.
inline Quaternionf NormalizedRotation(const float4& q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as a negated comparison so that a NaN length also ends in the identity. For (0, 0,
    // 0, 2) the squared length is 4, the inverse 0.5 and the result (0, 0, 0, 1).
    if (!(lengthSquared > 1e-30f))
        return Quaternionf::Identity();
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

// Whether the lanes of laneMask (bit i: component i) are equal in both, compared as == compares
// them (a NaN equals nothing, -0 equals 0): one vector comparison where each lane took a branch.
inline bool SameLanes(const float* stored, const float* value, int laneMask)
{
#if defined(__SSE__)
    // Loads four floats from each side whatever the mask, so both pointers need four readable
    // floats. If only the last component differs, the comparison gives binary 1000, and masking
    // with 0x7 leaves 0: the same.
    return (_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(stored), _mm_loadu_ps(value))) & laneMask) == 0;
#else
    for (int lane = 0; lane < 4; ++lane)
        if ((laneMask & (1 << lane)) != 0 && !(stored[lane] == value[lane]))
            return false;
    return true;
#endif
}

// The fourth component is left out: it carries no part of a position or scale, and the writers
// here store 0 in it.
bool SameXYZ(const Vector4f& stored, const float4& value)
{
    return SameLanes(&stored.x, &value.x, 0x7);
}

// Compares components, not orientations: a quaternion and its negation turn alike but count as
// different, so the write goes through.
bool SameRotation(const Quaternionf& stored, const Quaternionf& value)
{
    return SameLanes(&stored.x, &value.x, 0xF);
}

// The position and rotation given (null: not written) stored where they differ, each change adding
// the systems it marks to self and descendants (positionSystems and rotationSystems: the hierarchy's
// interest masks of the kind with the writer's extra systems); true when either changed.
inline bool StorePositionAndRotation(TransformTRS& trs, const float4* position, const float4* rotation,
                                     uint64_t positionSystems, uint64_t rotationSystems, uint64_t& self,
                                     uint64_t& descendants)
{
    bool changed = false;
    // A NaN equals nothing, so a NaN position counts as a change on every call.
    if (position != nullptr && !SameXYZ(trs.position, *position))
    {
        changed = true;
        trs.position = Vector4f(position->x, position->y, position->z, 0.0f);
        self |= positionSystems;
        descendants |= positionSystems;
    }
    if (rotation != nullptr)
    {
        // Normalized before the comparison, because the stored rotation is normalized. Comparing
        // the raw value would report a change on every call for input that is not of unit length.
        const Quaternionf normalized = NormalizedRotation(*rotation);
        if (!SameRotation(trs.rotation, normalized))
        {
            changed = true;
            trs.rotation = normalized;
            self |= rotationSystems;
            // Turning a transform moves its descendants in world space but not the transform
            // itself, so the position systems go to the descendants only.
            descendants |= rotationSystems | positionSystems;
        }
    }
    return changed;
}

// A plan step's value of the kind in its group, null where it has none.
inline const float4* StepValue(const TransformWriteStep& step, const float4* const (&groups)[TransformWrite::kKinds],
                               int32_t kind)
{
    // The index needs no check against the group's size here, since KeptWritePlan has already
    // turned any index past the end into -1.
    return step.value[kind] >= 0 ? &groups[kind][step.value[kind]] : nullptr;
}

// Writes into slots and marks them: a slot gains the hierarchy's self-only systems and A, the rest of
// its subtree D; each hierarchy written with a change is queued for the change dispatch once (unless
// the writer runs in a job, whose caller queues the hierarchies on the main thread).
class SlotWriter
{
public:
    explicit SlotWriter(uint64_t extraSystems, bool queue = true) : m_Extra(extraSystems), m_Queue(queue) {}
    // The last hierarchy written is still waiting when the writes end, so it is queued here. The
    // change dispatch therefore learns of it only once the writer goes out of scope.
    ~SlotWriter() { QueueLast(); }
    // Not copyable: a copy would queue the same hierarchy again when destroyed.
    SlotWriter(const SlotWriter&) = delete;
    SlotWriter& operator=(const SlotWriter&) = delete;

    bool Position(const TransformAccess& access, const float4& value)
    {
        Vector4f& stored = access.hierarchy->localTRS[access.index].position;
        if (SameXYZ(stored, value))
            return false;
        stored = Vector4f(value.x, value.y, value.z, 0.0f);
        const uint64_t a = m_Extra | access.hierarchy->positionInterestMask;
        // A move concerns the position systems for the slot and its descendants alike, hence one
        // mask for both.
        Mark(access, a, a);
        return true;
    }
    bool Rotation(const TransformAccess& access, const float4& value)
    {
        Quaternionf& stored = access.hierarchy->localTRS[access.index].rotation;
        const Quaternionf normalized = NormalizedRotation(value);
        if (SameRotation(stored, normalized))
            return false;
        stored = normalized;
        const TransformHierarchy& h = *access.hierarchy;
        // The descendants get the position systems as well, since a turned parent carries them
        // along.
        Mark(access, m_Extra | h.rotationInterestMask, m_Extra | h.rotationInterestMask | h.positionInterestMask);
        return true;
    }
    bool Scale(const TransformAccess& access, const float4& value)
    {
        Vector4f& stored = access.hierarchy->localTRS[access.index].scale;
        if (SameXYZ(stored, value))
            return false;
        stored = Vector4f(value.x, value.y, value.z, 0.0f);
        // The call is handed no scale, only the hierarchy and the slot, so the new scale has to be
        // stored before it.
        UpdateScaleClass(*access.hierarchy, static_cast<int32_t>(access.index));
        const TransformHierarchy& h = *access.hierarchy;
        // A parent's scale can alter the world scale, rotation and position of what is below it,
        // so the descendants get all three masks, the slot only the scale's.
        Mark(access, m_Extra | h.scaleInterestMask,
             m_Extra | h.scaleInterestMask | h.rotationInterestMask | h.positionInterestMask);
        return true;
    }
    // Translation and rotation together, as a pose writes them.
    bool PositionAndRotation(const TransformAccess& access, const float4& position, const float4& rotation)
    {
        TransformTRS& trs = access.hierarchy->localTRS[access.index];
        const Quaternionf normalized = NormalizedRotation(rotation);
        const bool translationChanged = !SameXYZ(trs.position, position);
        const bool rotationChanged = !SameRotation(trs.rotation, normalized);
        // Stored even when both compare equal, which costs no mark. A stored -0 may thus become 0
        // without any system being told.
        trs.position = Vector4f(position.x, position.y, position.z, 0.0f);
        trs.rotation = normalized;
        if (!translationChanged && !rotationChanged)
            return false;
        const TransformHierarchy& h = *access.hierarchy;
        const uint64_t a = m_Extra | (translationChanged ? h.positionInterestMask : 0) |
                           (rotationChanged ? h.rotationInterestMask : 0);
        // Only a changed rotation adds the position mask for the descendants; for a changed
        // translation it is already in a.
        Mark(access, a, a | (rotationChanged ? h.positionInterestMask : 0));
        return true;
    }

    // Whichever of a transform's position, rotation and scale are given (null: not written), the
    // slot marked once for all that changed, as the three writes one by one would mark it.
    bool Values(const TransformAccess& access, const float4* position, const float4* rotation, const float4* scale)
    {
        TransformTRS& trs = access.hierarchy->localTRS[access.index];
        const TransformHierarchy& h = *access.hierarchy;
        uint64_t self = 0;
        uint64_t descendants = 0;
        // The extra systems are merged into each kind's mask, so they are marked only when a value
        // of some kind really changed.
        bool changed = StorePositionAndRotation(trs, position, rotation, m_Extra | h.positionInterestMask,
                                                m_Extra | h.rotationInterestMask, self, descendants);
        // Has to add to self and descendants, not assign, or the marks of a changed position or
        // rotation would be lost.
        if (scale != nullptr && !SameXYZ(trs.scale, *scale))
        {
            changed = true;
            trs.scale = Vector4f(scale->x, scale->y, scale->z, 0.0f);
            UpdateScaleClass(*access.hierarchy, static_cast<int32_t>(access.index));
            self |= m_Extra | h.scaleInterestMask;
            descendants |= m_Extra | h.scaleInterestMask | h.rotationInterestMask | h.positionInterestMask;
        }
        if (changed)
            Mark(access, self, descendants);
        return changed;
    }

private:
    // Queues a hierarchy when the writes move on to another one: slots in hierarchies A, A, B, A
    // queue A, then B, and the destructor queues A again. Writing the slots of one hierarchy
    // together keeps the calls few.
    void Mark(const TransformAccess& access, uint64_t self, uint64_t descendants)
    {
        Transform::MarkSlotSubtree(access, access.hierarchy->selfOnlyInterestMask | self, descendants);
        if (access.hierarchy != m_Changed)
        {
            QueueLast();
            m_Changed = access.hierarchy;
        }
    }
    // Without queueing nothing is dispatched and m_Changed is simply left set. A missing dispatch
    // is tolerated: the slots stay marked, but the hierarchy is not queued.
    void QueueLast()
    {
        if (m_Changed == nullptr || !m_Queue)
            return;
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(*m_Changed);
        m_Changed = nullptr;
    }

    uint64_t m_Extra;
    bool m_Queue;
    TransformHierarchy* m_Changed = nullptr;
};

// The record's write plan for this exclusion and these group sizes, made again when any of them or a
// slot changed (the targets' slots are then read from the targets again: the write-back touches the
// targets' own memory in none of the frames between) or a target was destroyed.
const TransformWritePlan& KeptWritePlan(const AnimationSetBindingConstant& record, const Transform* excluded,
                                        const uint32_t (&groupCounts)[TransformWrite::kKinds])
{
    // The record is const, yet its plan is rewritten here, so two threads must not write back the
    // same record at once.
    TransformWritePlan& plan = record.writePlan;
    const uint64_t slotChanges = Transform::GetSlotChangeCount();
    // All three parts of the key matter: slots go stale when transforms move between slots, the
    // excluded transform decides which steps exist, and the group sizes decide which indices are
    // within range.
    if (plan.slotChangeCount == slotChanges && plan.excluded == excluded &&
        std::equal(groupCounts, groupCounts + TransformWrite::kKinds, plan.groupCounts))
        return plan;
    plan.stepCount = 0;
    plan.fenceHierarchy = nullptr;
    bool fenceFound = false;
    for (uint32_t w = 0; w < record.transformWriteCount; ++w)
    {
        const TransformWrite& write = record.transformWrites[w];
        if (write.target == nullptr)
            continue;
        const TransformAccess slot = static_cast<const Transform*>(write.target)->GetTransformAccessUnsynced();
        // Taken from the first live target even if that one is excluded or yields no step, and
        // from no later one. The caller waits on this hierarchy's fence before it stores anything.
        if (!fenceFound)
            plan.fenceHierarchy = slot.hierarchy;
        fenceFound = true;
        if (write.target == excluded || slot.IsNull())
            continue;
        TransformWriteStep step;
        step.slot = slot;
        bool any = false;
        for (int32_t kind = 0; kind < TransformWrite::kKinds; ++kind)
        {
            // -1 (no binding of the kind) is past every group's count.
            const bool within = static_cast<uint32_t>(write.value[kind]) < groupCounts[kind];
            // A value past its group is dropped by itself: with position index 5, 5 positions,
            // rotation index 2 and 4 rotations, the step writes the rotation alone. This happens
            // where trimming has shortened the value array.
            step.value[kind] = within ? write.value[kind] : -1;
            any = any || within;
        }
        if (any)
            plan.steps[plan.stepCount++] = step;
    }
    // Also comes out true for a plan without steps, so the caller has to test stepCount before it
    // takes the path that reads steps[0].
    plan.oneHierarchyWithoutScale = true;
    for (uint32_t i = 0; i < plan.stepCount; ++i)
        plan.oneHierarchyWithoutScale = plan.oneHierarchyWithoutScale &&
                                        plan.steps[i].slot.hierarchy == plan.steps[0].slot.hierarchy &&
                                        plan.steps[i].value[TransformWrite::kScale] < 0;
    plan.excluded = excluded;
    std::copy(groupCounts, groupCounts + TransformWrite::kKinds, plan.groupCounts);
    // The count read before the slots were, so a slot change during the rebuild would make the
    // next call rebuild again.
    plan.slotChangeCount = slotChanges;
    return plan;
}

// A plan's writes that all reach one hierarchy and write no scale (an animator's rig, as a rule): the
// stores and marks SlotWriter::Values gives each write, with the hierarchy's arrays and interest masks
// taken once and a slot without descendants marked in place.
void WriteStepsOfOneHierarchy(const TransformWritePlan& plan, const float4* const (&groups)[TransformWrite::kKinds],
                              uint64_t extraSystems, bool queueChanges)
{
    // Needs at least one step, and oneHierarchyWithoutScale set: the first step's hierarchy stands
    // for all of them, and scale values are not looked at.
    TransformHierarchy& hierarchy = *plan.steps[0].slot.hierarchy;
    TransformTRS* const localTRS = hierarchy.localTRS;
    const int32_t* const nextSlot = hierarchy.nextSlot;
    const int32_t* const depth = hierarchy.depth;
    const uint64_t position = extraSystems | hierarchy.positionInterestMask;
    const uint64_t rotation = extraSystems | hierarchy.rotationInterestMask;
    const uint64_t selfOnly = hierarchy.selfOnlyInterestMask;
    const TransformWriteStep* const steps = plan.steps;
    const uint32_t stepCount = plan.stepCount;
    Transform::LeafSlotMarks marks(hierarchy, 0);
    bool changed = false;
    for (uint32_t s = 0; s < stepCount; ++s)
    {
        const TransformWriteStep& step = steps[s];
        const int32_t slot = static_cast<int32_t>(step.slot.index);
        uint64_t self = 0;
        uint64_t descendants = 0;
        const bool written = StorePositionAndRotation(
            localTRS[slot], StepValue(step, groups, TransformWrite::kPosition),
            StepValue(step, groups, TransformWrite::kRotation), position, rotation, self, descendants);
        if (!written)
            continue;
        changed = true;
        const int32_t next = nextSlot[slot];
        // Slots are linked with a parent ahead of its descendants, so the next slot tells whether
        // there are any. At depth 2, a next slot of depth 3 is a child and the subtree must be
        // marked; depth 2 or 1, or no next slot, means a leaf.
        if (next < 0 || depth[next] <= depth[slot])
            marks.Mark(slot, selfOnly | self);
        else
            Transform::MarkSlotSubtree(step.slot, selfOnly | self, descendants);
    }
    // Leaf marks are only gathered during the loop. They have to reach the hierarchy before it is
    // queued, or the dispatch could look at it without them.
    marks.Apply(hierarchy);
    if (changed && queueChanges)
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(hierarchy);
}

// The running value index of each transform kind (positions, rotations for both rotation kinds,
// scales); kinds outside 1 to 4 have none.
struct KindCounters
{
    // Start at 0 for use with Take, which returns the value before advancing.
    // AssignTransformValueIndices starts them at -1 and advances first, which gives the same
    // numbers.
    int32_t position = 0;
    int32_t rotation = 0;
    int32_t scale = 0;

    int32_t* Of(uint32_t kind)
    {
        switch (static_cast<TransformBindingKind>(kind))
        {
            case TransformBindingKind::kPosition:
                return &position;
            case TransformBindingKind::kRotation:
            case TransformBindingKind::kEulerRotation:
                return &rotation;
            case TransformBindingKind::kScale:
                return &scale;
        }
        return nullptr;
    }
    // The kind's index before this binding, the counter advanced; -1 for other kinds.
    int32_t Take(uint32_t kind)
    {
        // For the kinds position, rotation, Euler rotation, position the results are 0, 0, 1, 1:
        // the two rotation kinds count together.
        int32_t* counter = Of(kind);
        return counter != nullptr ? (*counter)++ : -1;
    }
};

template <class T> const T* ValueAt(const OffsetPtr<T>& values, uint32_t count, int32_t index)
{
    // Covers both a missing binding, whose index is -1, and an index past a shortened group. The
    // sign is tested before the cast, which would turn -1 into a huge number.
    return index >= 0 && static_cast<uint32_t>(index) < count ? &values[static_cast<uint32_t>(index)] : nullptr;
}

// --- destruction tracking ---

void ForgetDestroyedAvatarTarget(void* userData, Object* object, ObjectEventKind kind)
{
    // The callback is told of other events too; clearing on those would drop targets that still
    // exist.
    if (kind != ObjectEventKind::Destroy)
        return;
    AvatarTransformBindings& bindings = *static_cast<AvatarTransformBindings*>(userData);
    // Both arrays are scanned to the end instead of stopping at the first hit, so no place keeps a
    // pointer to the destroyed object.
    for (uint64_t i = 0; i < bindings.nodeCount; ++i)
    {
        if (bindings.nodeTransforms[i] == object)
            bindings.nodeTransforms[i] = nullptr;
    }
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
    {
        if (bindings.exposedTransforms[i].transform == object)
            bindings.exposedTransforms[i].transform = nullptr;
    }
}

// An object held in several places is visited once for each, so a visitor has to cope with
// repeats.
template <class Visit> void ForEachAvatarTarget(AvatarTransformBindings& bindings, Visit visit)
{
    for (uint64_t i = 0; i < bindings.nodeCount; ++i)
    {
        if (bindings.nodeTransforms[i] != nullptr)
            visit(*bindings.nodeTransforms[i]);
    }
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
    {
        if (bindings.exposedTransforms[i].transform != nullptr)
            visit(*bindings.exposedTransforms[i].transform);
    }
}

void TrackAvatarTargets(AvatarTransformBindings& bindings)
{
    ForEachAvatarTarget(bindings,
                        [&](Object& target)
                        {
                            // The callback is identified by function and record together. Checking
                            // first registers a repeated target once, while another record can
                            // still track the same object.
                            if (!target.HasEvent(&ForgetDestroyedAvatarTarget, &bindings))
                                target.AddEvent(&ForgetDestroyedAvatarTarget, &bindings);
                        });
}

// Does not visit transformWrites. Their targets are copied from the transform bindings, so
// tracking covers them, but code that clears targets has to handle the writes separately.
template <class Visit> void ForEachRecordEntry(AnimationSetBindingConstant& record, Visit visit)
{
    const auto walk = [&](BoundValue* entries, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            visit(entries[i]);
    };
    walk(record.transformBindings, record.transformBindingCount);
    walk(record.floatBindings, record.floatBindingCount);
    walk(record.discreteBindings, record.discreteBindingCount);
    walk(record.referenceBindings, record.referenceBindingCount);
}

void ForgetDestroyedRecordTarget(void* userData, Object* object, ObjectEventKind kind)
{
    if (kind != ObjectEventKind::Destroy)
        return;
    AnimationSetBindingConstant& record = *static_cast<AnimationSetBindingConstant*>(userData);
    ForEachRecordEntry(record,
                       [&](BoundValue& entry)
                       {
                           if (entry.target == object)
                               entry.target = nullptr;
                       });
    // The writes hold copies of the targets, and KeptWritePlan reads a live write's target, so a
    // stale pointer here would be used at the next rebuild.
    for (uint32_t i = 0; i < record.transformWriteCount; ++i)
    {
        if (record.transformWrites[i].target == object)
            record.transformWrites[i].target = nullptr;
    }
    // The plan's steps hold slots, not targets, so clearing the pointers does not reach them.
    // Dropping the plan keeps the next write-back from storing into the slot of the destroyed
    // transform.
    record.writePlan.slotChangeCount = TransformWritePlan::kNotMade;
}

// --- property writes ---

// Walks entries in order and wakes each object once per run of consecutive changes.
template <class Write> void ApplyBindings(const BoundValue* entries, uint32_t count, Write write)
{
    // The object changed last and not yet woken. For changes on A, A, B, A the calls are A, B, A:
    // A's first two values cost one wake, but its last one needs another.
    Object* changed = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BoundValue& entry = entries[i];
        // An unbound or unchanged entry is passed over without ending the run, so A changed, B
        // unchanged, A changed still wakes A once.
        if (!entry.IsBoundProperty() || !write(entry, i))
            continue;
        if (changed != nullptr && changed != entry.target)
            changed->AwakeFromLoad(AwakeFromLoadMode::AnimatedValuesWritten);
        changed = entry.target;
    }
    // Inside the loop a run is closed only by the next object's change, so the last one is woken
    // here.
    if (changed != nullptr)
        changed->AwakeFromLoad(AwakeFromLoadMode::AnimatedValuesWritten);
}

// The property binding's setter reports no change: the value is compared with the current one first,
// and an equal value is not written.
bool WriteFloat(const BoundValue& entry, float value)
{
    return entry.binding->SetFloatValueIfChanged(*entry.target, entry.boundIndex, value);
}

bool WriteReference(const BoundValue& entry, int32_t value)
{
    // Comparing first spares the target a wake when the animated reference stays the same, as it
    // does between most keys of a held value.
    if (entry.binding->GetReferenceValue(*entry.target, entry.boundIndex) == value)
        return false;
    entry.binding->SetReferenceValue(*entry.target, entry.boundIndex, value);
    return true;
}

// The first bound transform at or after `first`, its hierarchy's pending work completed.
template <class TransformAt>
void CompletePendingThroughFirst(uint64_t count, uint64_t first, TransformAt transformAt)
{
    for (uint64_t i = first; i < count; ++i)
    {
        if (Transform* transform = transformAt(i))
        {
            // Called for its wait, so the result is dropped. One call serves all transforms in the
            // same hierarchy, which lets the caller fetch the others with the unsynced access.
            transform->GetTransformAccess();
            return;
        }
    }
}
} // namespace AvatarBindingsDetail

using namespace AvatarBindingsDetail;

// Lists the transform itself first, then its descendants depth first: for a root with children A
// and B, and C below A, the order is root, A, C, B. Each hash extends the parent's by the child's
// name, so paths are relative to the starting transform, whose own hash is the path passed in.
void CollectTransforms(Transform& transform, const kinetra::PathHash& path, dynamic_array<CollectedTransform>& entries,
                       const kinetra::AvatarConstant* avatar, AvatarBindingMode mode)
{
    const uint32_t hash = path.Get();
    entries.push_back(CollectedTransform{hash, &transform, NodeOf(avatar, hash, mode)});
    // Own stack: hierarchies may be deeper than calls can nest. Children are pushed last first so
    // that they come out in child order.
    struct Pending
    {
        Transform* transform;
        kinetra::PathHash path;
    };
    dynamic_array<Pending> stack(kMemTempAlloc);
    const auto pushChildren = [&](Transform& parent, const kinetra::PathHash& parentPath)
    {
        // Counts down with the test ahead of the decrement, so an unsigned index works: two
        // children give 1 and 0, and none ends the loop at once.
        for (size_t i = parent.GetChildrenCount(); i-- > 0;)
        {
            Transform& child = parent.GetChild(i);
            // A copy for each child, since Descend changes the path and the siblings must all
            // start from the parent's.
            kinetra::PathHash childPath = parentPath;
            childPath.Descend(NameOf(child));
            stack.push_back(Pending{&child, childPath});
        }
    };
    pushChildren(transform, path);
    while (!stack.empty())
    {
        // Copied out before the pop, because pushChildren grows the stack and would invalidate a
        // reference into it while still reading the path.
        const Pending next = stack.back();
        stack.pop_back();
        const uint32_t childHash = next.path.Get();
        entries.push_back(CollectedTransform{childHash, next.transform, NodeOf(avatar, childHash, mode)});
        pushChildren(*next.transform, next.path);
    }
}

// Fills a transform only for the nodes the human pose needs; the other nodes stay null and are
// skipped by both the pose read and the pose write.
AvatarTransformBindings* BuildHumanTransformBindings(Transform& root, const kinetra::AvatarConstant* avatar,
                                                     kinetra::RuntimeBaseAllocator& allocator)
{
    dynamic_array<CollectedTransform> entries(kMemTempAlloc);
    CollectTransforms(root, kinetra::PathHash(), entries, avatar, AvatarBindingMode::kHierarchy);
    AvatarTransformBindings* bindings = kinetra::memory::NewRecord<AvatarTransformBindings>(allocator);
    bindings->rootInstanceID = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const uint32_t nodes = skeleton != nullptr ? skeleton->m_Count : 0;
    // No avatar, or one without skeleton nodes, gives a record with the root's id and no targets.
    // Past this point avatar and skeleton are known not to be null.
    if (nodes == 0)
        return bindings;
    bindings->nodeCount = nodes;
    bindings->nodeTransforms = kinetra::memory::NewZeroedArray<Transform*>(allocator, nodes, alignof(Transform*));
    bindings->defaultPose = kinetra::BuildSkeletonPose(*skeleton, allocator);

    // The nodes wanted: the path from the hips' node up to the root, and every human bone's node.
    dynamic_array<uint8_t> wanted(nodes, uint8_t(0), kMemTempAlloc);
    const kinetra::Human* human = avatar->m_Human.Get();
    const uint32_t humanNodes = human != nullptr ? avatar->m_HumanSkeletonIndexCount : 0;
    const int32_t* humanToAvatar = avatar->m_HumanSkeletonIndexArray.Get();
    const auto inRange = [&](int32_t node) { return node >= 0 && static_cast<uint32_t>(node) < nodes; };
    if (humanNodes > 0)
    {
        // Each step goes to a smaller index, so the walk ends even on bad data.
        for (int32_t node = humanToAvatar[0]; inRange(node);)
        {
            wanted[node] = 1;
            const int32_t parent = skeleton->m_Node[static_cast<uint32_t>(node)].m_ParentId;
            node = parent < node ? parent : -1;
        }
    }
    for (uint32_t i = 0; i < humanNodes; ++i)
    {
        if (inRange(humanToAvatar[i]))
            wanted[humanToAvatar[i]] = 1;
    }
    for (const CollectedTransform& entry : entries)
    {
        // The first collected transform of a node wins. A later one that resolves to the same
        // node, such as a sibling of the same name, is ignored.
        if (inRange(entry.node) && wanted[entry.node] != 0 && bindings->nodeTransforms[entry.node] == nullptr)
            bindings->nodeTransforms[entry.node] = entry.transform;
    }
    // Needs both nodeTransforms and the pose built above. Nodes with a transform take its current
    // position and rotation as the default; the others keep what BuildSkeletonPose gave them.
    ReadPoseFromTransforms(*bindings, *bindings->defaultPose);
    // Runs once the targets are in place, as it registers only on those present.
    TrackAvatarTargets(*bindings);
    return bindings;
}

AvatarTransformBindings* BuildExposedTransformBindings(Transform& root, const kinetra::AvatarConstant* avatar,
                                                       kinetra::RuntimeBaseAllocator& allocator)
{
    dynamic_array<CollectedTransform> entries(kMemTempAlloc);
    CollectTransforms(root, kinetra::PathHash(), entries, avatar, AvatarBindingMode::kOptimized);
    AvatarTransformBindings* bindings = kinetra::memory::NewRecord<AvatarTransformBindings>(allocator);
    bindings->rootInstanceID = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    dynamic_array<ExposedTransform> kept(kMemTempAlloc);
    for (const CollectedTransform& entry : entries)
    {
        // Only direct children of the root can be exposed; this also passes over the root itself
        // and anything deeper.
        if (entry.transform->GetParent() != &root)
            continue;
        // A skinned mesh's root bone would name the second node; this build has no skinned renderer,
        // so a child stands for its own node only.
        ExposedTransform exposed{entry.transform, entry.node, entry.node};
        // Here the value equals the child's own node, so a child that the avatar does not name is
        // dropped.
        if (exposed.rootBoneNode != -1)
            kept.push_back(exposed);
    }
    // The kept list is temporary memory, so the entries are copied into the record's allocator.
    // With none kept, the array pointer stays at its default.
    bindings->exposedCount = kept.size();
    if (!kept.empty())
    {
        bindings->exposedTransforms = static_cast<ExposedTransform*>(
            allocator.Allocate(sizeof(ExposedTransform) * kept.size(), alignof(ExposedTransform)));
        memcpy(bindings->exposedTransforms, kept.data(), sizeof(ExposedTransform) * kept.size());
    }
    TrackAvatarTargets(*bindings);
    return bindings;
}

void ReleaseAvatarTransformBindings(AvatarTransformBindings* bindings, kinetra::RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Has to come first: it walks the arrays freed below, and a callback left registered would
    // later write into freed memory. Targets already destroyed were set to null, so they are not
    // touched.
    ForEachAvatarTarget(*bindings, [&](Object& target) { target.RemoveEvent(&ForgetDestroyedAvatarTarget, bindings); });
    allocator.Deallocate(bindings->nodeTransforms);
    allocator.Deallocate(bindings->exposedTransforms);
    kinetra::ReleaseSkeletonPose(bindings->defaultPose, allocator);
    allocator.Deallocate(bindings);
}

void ReadPoseFromTransforms(const AvatarTransformBindings& bindings, kinetra::SkeletonPose& pose)
{
    // The smaller of the two counts, so a pose built for another skeleton size is not overrun.
    const uint64_t count = bindings.nodeCount < pose.m_Count ? bindings.nodeCount : pose.m_Count;
    for (uint64_t i = 0; i < count; ++i)
    {
        if (Transform* transform = bindings.nodeTransforms[i])
        {
            kinetra::xform& x = pose.m_X[static_cast<uint32_t>(i)];
            x.t = ToFloat4(transform->GetLocalPosition());
            x.q = ToFloat4(transform->GetLocalRotation());
        }
    }
}

// Writes nodes from first up to the smaller count, and nothing when first is at or past it. Only
// positions and rotations are written; the transforms' scales are left alone.
void WritePoseToTransforms(const AvatarTransformBindings& bindings, const kinetra::SkeletonPose& pose, uint32_t first,
                           uint64_t extraSystems)
{
    const uint64_t count = bindings.nodeCount < pose.m_Count ? bindings.nodeCount : pose.m_Count;
    // Has to precede the loop, which takes unsynced accesses and stores straight into the slots.
    CompletePendingThroughFirst(count, first, [&](uint64_t i) { return bindings.nodeTransforms[i]; });
    SlotWriter writer(extraSystems);
    for (uint64_t i = first; i < count; ++i)
    {
        const Transform* transform = bindings.nodeTransforms[i];
        if (transform == nullptr)
            continue;
        const TransformAccess access = transform->GetTransformAccessUnsynced();
        if (access.IsNull())
            continue;
        const kinetra::xform& x = pose.m_X[static_cast<uint32_t>(i)];
        writer.PositionAndRotation(access, x.t, x.q);
    }
}

// Sets up the storage for the set's values: a copy of the constant cut to valueCount, an array
// made from that copy, and an index entry for each skeleton node, not yet assigned. Because the
// array follows the copy, trimmed values have no place in it.
BindingValues* CreateBindingValues(const AnimationSetBindings& set, const kinetra::ValueArrayConstant& constant,
                                   uint32_t valueCount, const kinetra::AvatarConstant* avatar,
                                   kinetra::RuntimeBaseAllocator& allocator)
{
    BindingValues* holder = kinetra::memory::NewRecord<BindingValues>(allocator);
    holder->constant = kinetra::CopyValueArrayConstant(constant, valueCount, allocator);
    holder->values = kinetra::CreateValueArray(holder->constant, allocator);
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    holder->nodeCount = skeleton != nullptr ? skeleton->m_Count : 0;
    holder->nodeIndices =
        kinetra::memory::NewFilledArray(allocator, holder->nodeCount, kinetra::ValueTransformIndices{}, 4);
    // Kept as a pointer, so the set has to outlive this holder for as long as the pointer is used.
    holder->set = &set;
    return holder;
}

void DestroyBindingValues(BindingValues* values, kinetra::RuntimeBaseAllocator& allocator)
{
    if (values == nullptr)
        return;
    // Takes the parts down in the reverse of their creation; the holder goes last, as the other
    // pointers are read from it.
    kinetra::DestroyValueArray(values->values, allocator);
    kinetra::DestroyValueArrayConstant(values->constant, allocator);
    allocator.Deallocate(values->nodeIndices);
    allocator.Deallocate(values);
}

// Returns how many leading bindings to keep, not how many differ. With 4 animated bindings of 8
// and only binding 5 off its default, the result is 6: bindings 6 and 7 can go, while 4 stays
// because a prefix cannot leave it out. If nothing differs, the result is the animated count.
uint32_t CountChangedTransformBindings(const AnimationSetBindings& set, const CollectedTransform* entries,
                                       const int32_t* entryIndex, const kinetra::AvatarConstant* avatar,
                                       AvatarBindingMode mode)
{
    const uint32_t first = set.m_AnimatedTransformCount;
    uint32_t result = first;
    uint32_t offset = 0;
    const kinetra::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const kinetra::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    for (uint32_t i = first; i < set.m_TransformBindingCount; ++i)
    {
        const TransformBindingKey& binding = set.m_TransformBindings[i];
        const uint32_t components = BindingValueCount(binding.attribute);
        const uint32_t at = offset;
        // Advanced before any check can skip the binding, since a skipped one still takes up its
        // constants. After a position and a rotation, the next binding starts at 3 + 4 = 7.
        offset += components;
        float4 current;
        if (mode == AvatarBindingMode::kHierarchy)
        {
            const int32_t index = entryIndex != nullptr ? entryIndex[i] : -1;
            // A binding that drives no transform cannot differ from anything, so by itself it does
            // not extend the prefix.
            if (index < 0)
                continue;
            Transform& transform = *entries[index].transform;
            switch (static_cast<TransformBindingKind>(binding.attribute))
            {
                case TransformBindingKind::kPosition:
                    current = ToFloat4(transform.GetLocalPosition());
                    break;
                case TransformBindingKind::kRotation:
                    current = ToFloat4(transform.GetLocalRotation());
                    break;
                case TransformBindingKind::kScale:
                    current = ToFloat4(transform.GetLocalScale());
                    break;
                case TransformBindingKind::kEulerRotation:
                    // The stored Euler constants are in degrees while the conversion gives
                    // radians, hence the factor.
                    current = kDegreesPerRadian * ToFloat4(QuaternionToEuler(transform.GetLocalRotation(), EulerOrder::ZXY));
                    break;
                default:
                    // Goes on to the next binding, not just out of the switch, so current is not
                    // compared without a value.
                    continue;
            }
        }
        else
        {
            const int32_t node = skeleton != nullptr ? kinetra::FindSkeletonNode(*skeleton, binding.path) : -1;
            // Without a node in the pose there is no default to compare, so the binding counts as
            // unchanged.
            if (node < 0 || pose == nullptr || static_cast<uint32_t>(node) >= pose->m_Count)
                continue;
            const kinetra::xform& x = pose->m_X[static_cast<uint32_t>(node)];
            switch (static_cast<TransformBindingKind>(binding.attribute))
            {
                case TransformBindingKind::kPosition:
                    current = x.t;
                    break;
                case TransformBindingKind::kRotation:
                    current = x.q;
                    break;
                case TransformBindingKind::kScale:
                    current = x.s;
                    break;
                case TransformBindingKind::kEulerRotation:
                    current = kDegreesPerRadian *
                              ToFloat4(QuaternionToEuler(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), EulerOrder::XYZ));
                    break;
                default:
                    continue;
            }
        }
        if (at + components > set.m_ConstantValueCount)
            continue; // a set without the binding's defaults has nothing to compare with
        const float lanes[4] = {current.x, current.y, current.z, current.w};
        for (uint32_t c = 0; c < components; ++c)
        {
            if (std::fabs(lanes[c] - set.m_ConstantValues[at + c]) > kDefaultTolerance)
            {
                // The outer loop carries on, since a later binding may differ too and push the
                // result further.
                result = i + 1;
                break;
            }
        }
    }
    return result;
}

// Records for each skeleton node which position, rotation and scale value drives it. The numbers
// have to match the layout of the value array, so the bindings are counted in set order by kind,
// as ReadBindingDefaults and BuildTransformWrites count them.
void AssignTransformValueIndices(const AnimationSetBindings& set, const kinetra::Skeleton* skeleton, uint32_t count,
                                 const int32_t* entryIndex, const CollectedTransform* entries,
                                 AvatarBindingMode mode, kinetra::ValueTransformIndices* nodeIndices)
{
    if (skeleton == nullptr || nodeIndices == nullptr)
        return;
    // Starts at -1 because the counter is advanced before it is used, so the first binding of a
    // kind gets 0.
    KindCounters counters{-1, -1, -1};
    const uint32_t bindings = count < set.m_TransformBindingCount ? count : set.m_TransformBindingCount;
    for (uint32_t i = 0; i < bindings; ++i)
    {
        const TransformBindingKey& binding = set.m_TransformBindings[i];
        int32_t* counter = counters.Of(binding.attribute);
        if (counter == nullptr)
            continue;
        // Advanced before the node is known: a binding without a node still has a value, and
        // skipping it would shift the later ones. If two bindings of a kind reach one node, the
        // later index stays.
        ++*counter;
        int32_t node = -1;
        if (mode == AvatarBindingMode::kHierarchy)
            node = entryIndex != nullptr && entryIndex[i] >= 0 ? entries[entryIndex[i]].node : -1;
        else
            node = kinetra::FindSkeletonNode(*skeleton, binding.path);
        if (node < 0 || static_cast<uint32_t>(node) >= skeleton->m_Count)
            continue;
        kinetra::ValueTransformIndices& indices = nodeIndices[node];
        switch (static_cast<TransformBindingKind>(binding.attribute))
        {
            case TransformBindingKind::kPosition:
                indices.position = *counter;
                break;
            case TransformBindingKind::kScale:
                indices.scale = *counter;
                break;
            // Only the two rotation kinds get here, because Of gave null for any unknown kind.
            default:
                indices.rotation = *counter;
                break;
        }
    }
}

// Registers the record's address as the callback's data, so the record must not move, and must be
// untracked before it is freed. A target used by several entries is registered once.
void TrackBindingTargets(AnimationSetBindingConstant& record)
{
    ForEachRecordEntry(record,
                       [&](BoundValue& entry)
                       {
                           if (entry.target != nullptr && !entry.target->HasEvent(&ForgetDestroyedRecordTarget, &record))
                               entry.target->AddEvent(&ForgetDestroyedRecordTarget, &record);
                       });
}

void UntrackBindingTargets(AnimationSetBindingConstant& record)
{
    ForEachRecordEntry(record,
                       [&](BoundValue& entry)
                       {
                           if (entry.target != nullptr)
                               entry.target->RemoveEvent(&ForgetDestroyedRecordTarget, &record);
                       });
}

// Fills the value array with what the targets hold now, so a value that no clip writes keeps its
// present state. The hierarchy mode reads the live transforms; the optimized mode has no transform
// targets and copies the avatar's pose through nodeIndices, which must be assigned by then.
void ReadBindingDefaults(AnimationSetBindingConstant& record, const kinetra::AvatarConstant* avatar,
                         AvatarBindingMode mode)
{
    BindingValues* holder = record.bindingValues;
    if (holder == nullptr || holder->values == nullptr)
        return;
    kinetra::ValueArray& values = *holder->values;
    if (mode == AvatarBindingMode::kHierarchy)
    {
        KindCounters counters;
        for (uint32_t i = 0; i < record.transformBindingCount; ++i)
        {
            const BoundValue& entry = record.transformBindings[i];
            // Taken before the target is checked, so an unbound binding still uses up its number
            // and the later defaults land in their own places.
            const int32_t slot = counters.Take(static_cast<uint32_t>(entry.kind));
            if (slot < 0 || entry.target == nullptr)
                continue;
            Transform& transform = *static_cast<Transform*>(entry.target);
            const uint32_t index = static_cast<uint32_t>(slot);
            switch (static_cast<TransformBindingKind>(entry.kind))
            {
                case TransformBindingKind::kPosition:
                    // A trimmed value array may hold fewer values than there are bindings, so each
                    // group's size is checked before the store.
                    if (index < values.m_PositionCount)
                        values.m_PositionValues[index] = ToFloat4(transform.GetLocalPosition());
                    break;
                case TransformBindingKind::kScale:
                    if (index < values.m_ScaleCount)
                        values.m_ScaleValues[index] = ToFloat4(transform.GetLocalScale());
                    break;
                default:
                    if (index < values.m_QuaternionCount)
                        values.m_QuaternionValues[index] = ToFloat4(transform.GetLocalRotation());
                    break;
            }
        }
    }
    else if (avatar != nullptr && avatar->m_AvatarSkeleton.Get() != nullptr && avatar->m_AvatarSkeletonPose.Get() != nullptr)
    {
        const kinetra::SkeletonPose& pose = *avatar->m_AvatarSkeletonPose;
        // nodeIndices has an entry for each skeleton node, and the pose may have fewer, so the
        // smaller count bounds both.
        const uint32_t nodes = holder->nodeCount < pose.m_Count ? holder->nodeCount : pose.m_Count;
        for (uint32_t node = 0; node < nodes; ++node)
        {
            const kinetra::ValueTransformIndices& indices = holder->nodeIndices[node];
            const kinetra::xform& x = pose.m_X[node];
            if (indices.position >= 0 && static_cast<uint32_t>(indices.position) < values.m_PositionCount)
                values.m_PositionValues[static_cast<uint32_t>(indices.position)] = x.t;
            if (indices.rotation >= 0 && static_cast<uint32_t>(indices.rotation) < values.m_QuaternionCount)
                values.m_QuaternionValues[static_cast<uint32_t>(indices.rotation)] = x.q;
            if (indices.scale >= 0 && static_cast<uint32_t>(indices.scale) < values.m_ScaleCount)
                values.m_ScaleValues[static_cast<uint32_t>(indices.scale)] = x.s;
        }
    }
    for (uint32_t i = 0; i < record.floatBindingCount && i < values.m_FloatCount; ++i)
    {
        const BoundValue& entry = record.floatBindings[i];
        if (entry.IsBoundProperty())
            values.m_FloatValues[i] = entry.binding->GetFloatValue(*entry.target, entry.boundIndex);
    }
    for (uint32_t i = 0; i < record.referenceBindingCount; ++i)
    {
        const BoundValue& entry = record.referenceBindings[i];
        // References lie behind the discretes in the int values: with an offset of 3, binding 1
        // fills int value 4.
        const uint32_t index = record.referenceValueOffset + i;
        if (entry.IsBoundProperty() && index < values.m_IntCount)
            values.m_IntValues[index] = entry.binding->GetReferenceValue(*entry.target, entry.boundIndex);
    }
    for (uint32_t i = 0; i < record.discreteBindingCount && i < values.m_IntCount; ++i)
    {
        const BoundValue& entry = record.discreteBindings[i];
        // The property is read as a float and the cast drops the fraction: 2.9 becomes 2.
        if (entry.IsBoundProperty())
            values.m_IntValues[i] = static_cast<int32_t>(entry.binding->GetFloatValue(*entry.target, entry.boundIndex));
    }
}

void ReleaseAnimationSetBindings(AnimationSetBindingConstant* record, kinetra::RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    // Comes first, while the entries can still be read; a callback left behind would reach into
    // the freed record. The arrays carved with the record go with its single block, but the
    // binding values are allocations of their own.
    UntrackBindingTargets(*record);
    DestroyBindingValues(record->bindingValues, allocator);
    allocator.Deallocate(record);
}

void ApplyFloatBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values)
{
    // Read once: the setters could change the value array's fields for all the compiler knows.
    const float* const floats = values.m_FloatValues.Get();
    // The smaller count keeps the reads within the value array.
    ApplyBindings(record.floatBindings, std::min(record.floatBindingCount, values.m_FloatCount),
                  [&](const BoundValue& entry, uint32_t i) { return WriteFloat(entry, floats[i]); });
}

void ApplyDiscreteBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values)
{
    // The bound is tested ahead of the read in the same expression, so an entry past the int
    // values counts as unchanged. The int passes through the float setter, which holds whole
    // numbers exactly up to 16777216.
    ApplyBindings(record.discreteBindings, record.discreteBindingCount,
                  [&](const BoundValue& entry, uint32_t i)
                  { return i < values.m_IntCount && WriteFloat(entry, static_cast<float>(values.m_IntValues[i])); });
}

void ApplyReferenceBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values)
{
    ApplyBindings(record.referenceBindings, record.referenceBindingCount,
                  [&](const BoundValue& entry, uint32_t i)
                  {
                      // The same offset as in ReadBindingDefaults, so a reference is read and
                      // written at one place in the int values.
                      const uint32_t index = record.referenceValueOffset + i;
                      return index < values.m_IntCount && WriteReference(entry, values.m_IntValues[index]);
                  });
}

// Writes the root's own values, which can be handled apart from the other transforms:
// skipTranslationAndRotation holds back position and rotation but still lets the scale through. An
// index of -1, for a root without that binding, writes nothing.
bool WriteRootTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                              const kinetra::ValueArray& values, const TransformAccess& access,
                              bool skipTranslationAndRotation, uint64_t extraSystems)
{
    if (access.IsNull())
        return false;
    // A single writer for all three values, so the hierarchy is queued once, on return.
    SlotWriter writer(extraSystems);
    bool changed = false;
    if (!skipTranslationAndRotation)
    {
        // The call stands on the right of |=, which does not short-circuit, so each value is
        // written even after an earlier one has changed.
        if (const float4* position = ValueAt(values.m_PositionValues, values.m_PositionCount, positionIndex))
            changed |= writer.Position(access, *position);
        if (const float4* rotation = ValueAt(values.m_QuaternionValues, values.m_QuaternionCount, rotationIndex))
            changed |= writer.Rotation(access, *rotation);
    }
    if (const float4* scale = ValueAt(values.m_ScaleValues, values.m_ScaleCount, scaleIndex))
        changed |= writer.Scale(access, *scale);
    return changed;
}

void WriteBoundTransformValues(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values,
                               const Transform* excluded, uint64_t extraSystems, bool queueChanges)
{
    // Read once: for all the compiler knows, the slot stores below could change the value array's fields.
    const float4* const groups[TransformWrite::kKinds] = {values.m_PositionValues.Get(), values.m_QuaternionValues.Get(),
                                                          values.m_ScaleValues.Get()};
    // Part of the plan's key: a value array of other sizes makes a new plan, so the kept indices
    // cannot run past the groups.
    const uint32_t groupCounts[TransformWrite::kKinds] = {values.m_PositionCount, values.m_QuaternionCount,
                                                          values.m_ScaleCount};
    const TransformWritePlan& plan = KeptWritePlan(record, excluded, groupCounts);
    // Jobs still working on the hierarchy have to finish before its slots are stored to. This is
    // done even when the plan turns out to have no steps.
    if (plan.fenceHierarchy != nullptr && plan.fenceHierarchy->jobFence.HasJob())
        SyncFence(plan.fenceHierarchy->jobFence);
    if (plan.stepCount == 0)
        return;
    // The common case skips the per-write hierarchy lookups. It relies on the test for an empty
    // plan above, since it reads the first step.
    if (plan.oneHierarchyWithoutScale)
    {
        WriteStepsOfOneHierarchy(plan, groups, extraSystems, queueChanges);
        return;
    }
    // Read once: for all the compiler knows, the slot stores below could change the plan.
    const TransformWriteStep* const steps = plan.steps;
    const uint32_t stepCount = plan.stepCount;
    // Handles scales and targets spread over several hierarchies. With queueChanges false the
    // slots are marked, but queueing the hierarchies is left to the caller.
    SlotWriter writer(extraSystems, queueChanges);
    for (uint32_t s = 0; s < stepCount; ++s)
    {
        const TransformWriteStep& step = steps[s];
        writer.Values(step.slot, StepValue(step, groups, TransformWrite::kPosition),
                      StepValue(step, groups, TransformWrite::kRotation), StepValue(step, groups, TransformWrite::kScale));
    }
}
