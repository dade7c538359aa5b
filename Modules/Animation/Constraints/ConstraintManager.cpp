/*
 * Runs the constraints once per frame, group by group, on the main thread. The player-loop
 * callback reaches Update, which has the usable constraints numbered by dependency and grouped by
 * number, then handles the groups from the highest number down. For each group it copies the
 * components into flat records, lets the job workers evaluate them, waits, and writes the results
 * into the transform hierarchies. That write has to finish before the next group is evaluated,
 * because later groups may read transforms the earlier ones moved.
 */
#include "Modules/Animation/Constraints/ConstraintManager.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace ConstraintManagerCpp
{
// constinit forces compile-time initialisation, so code running in another static's constructor
// cannot meet this object half set up.
constinit RuntimeStatic<ConstraintManager, RuntimeStaticCreation::AtStartup> s_Manager(kMemAnimation);

constexpr int kScheduleFlags = 1;

struct CollectedConstraint
{
    // A larger number runs earlier. The value is only complete once CollectOrdered has finished
    // its three passes.
    int32_t order;
    ConstraintComponent* constraint;
};

// An inactive game object adds nothing itself, but the callers still walk on to its children or
// parents. The set drops a constraint that is reached twice.
void InsertUsableComponents(const GameObject& g, ConstraintSet& set)
{
    if (!g.IsActive())
        return;
    for (size_t i = 0; i < g.GetComponentCount(); ++i)
    {
        Component* component = g.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsUsableConstraint(*component))
            set.insert(static_cast<ConstraintComponent*>(component));
    }
}
} // namespace ConstraintManagerCpp

using namespace ConstraintManagerCpp;

ConstraintManager::ConstraintManager(MemLabelId label) : BaseBehaviourManager(label)
{
    // The slot holds a free function that looks the instance up again on each call, so it keeps no
    // pointer to this object.
    GetPlayerLoopStepTable().callbacks[kPreLateUpdateConstraintManagerUpdate] = &CallConstraintManagerUpdate;
}

ConstraintManager::~ConstraintManager()
{
    PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPreLateUpdateConstraintManagerUpdate];
    // Clears the slot only while it still holds this callback; a different callback installed
    // since then stays in place.
    if (slot == &CallConstraintManagerUpdate)
        slot = nullptr;
}

ConstraintManager& GetConstraintManager()
{
    return *s_Manager;
}

ConstraintManager* GetConstraintManagerIfExists()
{
    return s_Manager.GetIfCreated();
}

void RegisterConstraintManagerStatic()
{
    s_Manager.SetAllocationNames("", "");
    s_Manager.Register();
}

void CallConstraintManagerUpdate()
{
    // Looks the manager up without creating it, so a frame with no manager does nothing.
    if (ConstraintManager* manager = GetConstraintManagerIfExists())
        manager->Update();
}

// Only the length of the source list counts here. A constraint whose sources all fail to resolve
// is still usable and gets a record with no sources. The type test has to come before the cast,
// since callers pass arbitrary components and behaviours.
bool IsUsableConstraint(const Object& object)
{
    if (!object.Is<ConstraintComponent>())
        return false;
    const ConstraintComponent& constraint = static_cast<const ConstraintComponent&>(object);
    return constraint.IsConstraintActive() && !constraint.GetSources().empty();
}

void CollectConstraintsInSubtree(const GameObject& g, ConstraintSet& set)
{
    InsertUsableComponents(g, set);
    const Transform* transform = g.QueryTransform();
    if (transform == nullptr)
        return;
    // Depth-first walk. A child transform without a game object is skipped together with
    // everything below it.
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectConstraintsInSubtree(*child, set);
    }
}

void CollectConstraintsInAncestors(const GameObject& g, ConstraintSet& set)
{
    // Starts at g itself and climbs until a transform, parent or game object is missing.
    for (const GameObject* node = &g; node != nullptr;)
    {
        InsertUsableComponents(*node, set);
        const Transform* transform = node->QueryTransform();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        node = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
}

// Follows sources recursively. c itself is not inserted at the start, but it can enter the set
// through a cycle: if A follows B's object and B follows A's, the walk from A yields both B and A.
void CollectUpstreamConstraints(const ConstraintComponent& c, ConstraintSet& set)
{
    for (const ConstraintSource& source : c.GetSources())
    {
        const Transform* transform = source.sourceTransform;
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        // A separate set per source, because the recursion below inserts into the shared set,
        // which must not change while it is being iterated.
        ConstraintSet ancestors(kMemTempAlloc);
        CollectConstraintsInAncestors(transform->GetGameObject(), ancestors);
        for (ConstraintComponent* t : ancestors)
        {
            // Recursing only on a first insertion is what ends the walk on cyclic dependencies.
            if (set.insert(t).second)
                CollectUpstreamConstraints(*t, set);
        }
    }
}

namespace ConstraintManagerCpp
{
// Numbers the constraints in three passes, then sorts them. Example: P has a child C, both
// constrained, and X elsewhere follows C, with no other dependencies. The first pass gives each 1;
// the subtree pass raises P to 2; X then adds its 1 to C and to C's ancestor P. The result is P 3,
// C 2, X 1, so P runs first and X last.
dynamic_array<CollectedConstraint> CollectOrdered(ConstraintManager& manager)
{
    dynamic_array<CollectedConstraint> entries(kMemTempAlloc);
    manager.VisitActiveBehaviours([&](Behaviour& behaviour) {
        if (IsUsableConstraint(behaviour))
            entries.push_back(CollectedConstraint{0, static_cast<ConstraintComponent*>(&behaviour)});
    });
    if (entries.empty())
        return entries;
    // Of several constraints on one game object, the first in list order gets the highest number.
    core::hash_map<const GameObject*, int32_t> counters(kMemTempAlloc);
    counters.reserve(entries.size());
    // Walking backwards gives three constraints on one object the numbers 3, 2, 1 in list order.
    // The later passes add equal amounts to all of them, so they stay in different groups and
    // write their shared transform one after another.
    for (size_t i = entries.size(); i-- > 0;)
        entries[i].order = ++counters[entries[i].constraint->GetGameObjectPtr()];
    // A constraint runs before the constraints below it.
    dynamic_array<int32_t> snapshot(kMemTempAlloc);
    snapshot.reserve(entries.size());
    for (CollectedConstraint& entry : entries)
    {
        const GameObject* own = entry.constraint->GetGameObjectPtr();
        ConstraintSet subtree(kMemTempAlloc);
        CollectConstraintsInSubtree(*own, subtree);
        for (const ConstraintComponent* member : subtree)
            entry.order += member->GetGameObjectPtr() != own ? 1 : 0;
        // The values are frozen before the next pass. Adding the live order instead would make the
        // result depend on list position, since an entry already raised would pass on its raised
        // number.
        snapshot.push_back(entry.order);
    }
    // A constraint that others depend on ends with a higher order than each of them.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        ConstraintSet upstream(kMemTempAlloc);
        CollectUpstreamConstraints(*entries[i].constraint, upstream);
        for (const ConstraintComponent* member : upstream)
        {
            // A member that is not among the entries matches nothing and leaves the numbers
            // unchanged.
            for (CollectedConstraint& other : entries)
            {
                if (other.constraint == member)
                {
                    other.order += snapshot[i];
                    break;
                }
            }
        }
    }
    // The sort is not stable, so entries of equal order come out in no particular sequence. They
    // share a group and must not rely on one.
    std::sort(entries.begin(), entries.end(),
              [](const CollectedConstraint& a, const CollectedConstraint& b) { return a.order > b.order; });
    return entries;
}
} // namespace ConstraintManagerCpp

void BuildConstraintGroups(ConstraintManager& manager, dynamic_array<ConstraintGroup>& groups)
{
    // Has to come before the collection, which visits the manager's list.
    manager.MergePendingLists();
    const dynamic_array<CollectedConstraint> entries = CollectOrdered(manager);
    // Entries arrive in descending order, so appended groups are descending too: orders 3, 2, 2, 1
    // give three groups, the middle one with two members. Groups already in the array are kept and
    // searched, so callers pass an empty one.
    for (const CollectedConstraint& entry : entries)
    {
        ConstraintGroup* group = nullptr;
        for (ConstraintGroup& existing : groups)
        {
            if (existing.order == entry.order)
            {
                group = &existing;
                break;
            }
        }
        if (group == nullptr)
        {
            group = &groups.emplace_back(kMemTempAlloc);
            group->order = entry.order;
        }
        group->members.push_back(entry.constraint);
    }
}

void ConstraintManager::Update()
{
    dynamic_array<ConstraintGroup> groups(kMemTempAlloc);
    BuildConstraintGroups(*this, groups);
    for (const ConstraintGroup& group : groups)
    {
        // Records are built inside the loop, after the previous group's write-back. The batch
        // lives on this stack frame and the job holds its address, so the fence must be synced
        // before the batch is read or destroyed.
        ConstraintJobBatch batch(kMemTempAlloc);
        batch.records.reserve(group.members.size());
        for (const ConstraintComponent* member : group.members)
            BuildConstraintJobData(*member, batch.records.emplace_back(kMemTempAlloc));
        const size_t count = batch.records.size();
        // Both arrays get their full size before scheduling, so each record has its own slot to
        // write. A flag word left at 0 makes the write-back keep the current position, rotation
        // and scale.
        batch.localResults.resize(count, ConstraintLocalResult{});
        batch.resultFlags.resize(count, 0);
        const size_t rowCount = SplitIntoBlockRangesForWorkers(batch.rows, count, 1);
        // The lambda captures nothing, so the batch travels as the user data pointer. Each row
        // index is one call that evaluates one block of records.
        ScheduleJobForEach(
            m_Fence,
            [](void* userData, unsigned row) { EvaluateConstraintsJob(static_cast<ConstraintJobBatch*>(userData), row); },
            &batch, static_cast<uint32_t>(rowCount), nullptr, kScheduleFlags);
        if (m_Fence.HasJob())
            SyncFence(m_Fence);
        for (size_t i = 0; i < count; ++i)
            WriteBackConstraintResult(batch.records[i], batch.localResults[i], batch.resultFlags[i]);
    }
}

namespace ConstraintManagerCpp
{
// The record's values by the evaluation mode: authored or neutral.
struct FillRules
{
    bool authoredRest;
    bool authoredOffsets;
    bool authoredAxes;
    float weight;
};

// Decides which authored values reach the record. In the default case the rest pose is authored
// regardless of the settings flag, while offsets and axes depend on it. The weight is limited to
// 0..1, so 1.5 becomes 1; kFullNeutral ignores it and uses 1.
FillRules RulesFor(const ConstraintComponent& c)
{
    const bool applied = c.UsesAuthoredSettings();
    const float clamped = std::clamp(c.GetWeight(), 0.0f, 1.0f);
    switch (static_cast<ConstraintEvaluationMode>(c.GetEvaluationMode()))
    {
        case ConstraintEvaluationMode::kNoRestNoOffset:
            return {false, false, false, clamped};
        case ConstraintEvaluationMode::kFullNeutral:
            return {false, false, false, 1.0f};
        case ConstraintEvaluationMode::kOffsetsOnly:
            return {false, true, false, clamped};
        default:
            return {true, applied, applied, clamped};
    }
}

// Neutral values: zero for translations and rotations, one for scales.
const Vector3f kZero(0, 0, 0);
const Vector3f kOne(1, 1, 1);

Vector3f Pick(bool authored, const Vector3f& value, const Vector3f& neutral)
{
    return authored ? value : neutral;
}
// Without authored axes the mask is 7, all three axis bits, so no axis keeps its current local
// value.
int32_t PickAxes(bool authored, int32_t axes)
{
    return authored ? axes : kConstraintAllAxes;
}

// An unresolved reference gives a null access, which the callers store as "none" or skip.
TransformAccess AccessOf(const PPtr<Transform>& reference)
{
    Transform* transform = reference;
    return transform != nullptr ? transform->GetTransformAccess() : TransformAccess();
}

void FillAim(const AimConstraint& c, const FillRules& rules, ConstraintJobData& r)
{
    r.kind = ConstraintKind::kAim;
    r.atRestRotation = Pick(rules.authoredRest, c.GetAtRestRotation(), kZero);
    r.rotationOffset = Pick(rules.authoredOffsets, c.GetRotationOffset(), kZero);
    r.rotationAxes = PickAxes(rules.authoredAxes, c.GetAffectAxes());
    r.aimVector = {c.GetAimVector().x, c.GetAimVector().y, c.GetAimVector().z, 0.0f};
    r.upVector = {c.GetUpVector().x, c.GetUpVector().y, c.GetUpVector().z, 0.0f};
    r.worldUpVector = {c.GetWorldUpVector().x, c.GetWorldUpVector().y, c.GetWorldUpVector().z, 0.0f};
    r.worldUpMode = c.GetWorldUpMode();
    r.worldUpObject = AccessOf(c.GetWorldUpObject());
}

// Look-at constraints reuse the aim evaluation with a fixed +Z aim vector and all axes enabled.
// worldUpVector is not filled in, because neither up mode chosen here uses it.
void FillLookAt(const LookAtConstraint& c, const FillRules& rules, ConstraintJobData& r)
{
    const bool authoredMode = c.GetEvaluationMode() == static_cast<int32_t>(ConstraintEvaluationMode::kAuthored);
    r.kind = ConstraintKind::kAim;
    // Stricter than RulesFor: the rest rotation needs both the authored mode and the settings
    // flag, otherwise it is zero.
    r.atRestRotation = authoredMode && c.UsesAuthoredSettings() ? c.GetAtRestRotation() : kZero;
    r.rotationOffset = Pick(rules.authoredOffsets, c.GetRotationOffset(), kZero);
    r.rotationAxes = kConstraintAllAxes;
    // Replaces the weight BuildConstraintJobData stored just before, so the look-at kind takes the
    // component's value as it is, without the clamp and in each evaluation mode.
    r.weight = c.GetWeight();
    r.aimVector = {0, 0, 1, 0};
    r.upVector = {c.GetUpVector().x, c.GetUpVector().y, c.GetUpVector().z, 0.0f};
    r.worldUpMode = c.GetUseUpObject() ? static_cast<int32_t>(ConstraintWorldUpMode::kObjectUp)
                                       : static_cast<int32_t>(ConstraintWorldUpMode::kSceneUp);
    r.worldUpObject = AccessOf(c.GetWorldUpObject());
}

// Each cast relies on the type test before it. A type that matches no branch leaves the record at
// its defaults: the position kind with no axes enabled.
void FillKind(const ConstraintComponent& c, const FillRules& rules, ConstraintJobData& r)
{
    if (c.Is<PositionConstraint>())
    {
        const PositionConstraint& p = static_cast<const PositionConstraint&>(c);
        r.kind = ConstraintKind::kPosition;
        r.atRestTranslation = Pick(rules.authoredRest, p.GetAtRestPosition(), kZero);
        r.translationOffset = Pick(rules.authoredOffsets, p.GetPositionOffset(), kZero);
        r.translationAxes = PickAxes(rules.authoredAxes, p.GetAffectAxes());
    }
    else if (c.Is<RotationConstraint>())
    {
        const RotationConstraint& p = static_cast<const RotationConstraint&>(c);
        r.kind = ConstraintKind::kRotation;
        r.atRestRotation = Pick(rules.authoredRest, p.GetAtRestRotation(), kZero);
        r.rotationOffset = Pick(rules.authoredOffsets, p.GetRotationOffset(), kZero);
        r.rotationAxes = PickAxes(rules.authoredAxes, p.GetAffectAxes());
    }
    else if (c.Is<ScaleConstraint>())
    {
        const ScaleConstraint& p = static_cast<const ScaleConstraint&>(c);
        r.kind = ConstraintKind::kScale;
        r.atRestScale = Pick(rules.authoredRest, p.GetAtRestScale(), kOne);
        r.scaleOffset = Pick(rules.authoredOffsets, p.GetScaleOffset(), kOne);
        r.scaleAxes = PickAxes(rules.authoredAxes, p.GetAffectAxes());
    }
    else if (c.Is<AimConstraint>())
        FillAim(static_cast<const AimConstraint&>(c), rules, r);
    else if (c.Is<ParentConstraint>())
    {
        // Offsets of this kind belong to the individual sources, so BuildConstraintJobData adds
        // them in its source loop.
        const ParentConstraint& p = static_cast<const ParentConstraint&>(c);
        r.kind = ConstraintKind::kParent;
        r.atRestTranslation = Pick(rules.authoredRest, p.GetAtRestPosition(), kZero);
        r.atRestRotation = Pick(rules.authoredRest, p.GetAtRestRotation(), kZero);
        r.translationAxes = PickAxes(rules.authoredAxes, p.GetTranslationAxes());
        r.rotationAxes = PickAxes(rules.authoredAxes, p.GetRotationAxes());
        r.scaleOffset = kZero;
    }
    else if (c.Is<LookAtConstraint>())
        FillLookAt(static_cast<const LookAtConstraint&>(c), rules, r);
}

// The component's offset of source j; a list shorter than the sources gives no offset.
Vector3f SourceOffset(const dynamic_array<Vector3f>& offsets, size_t j, bool authored)
{
    // j indexes the component's own source list, not the shorter list of kept sources in the
    // record.
    return authored && j < offsets.size() ? offsets[j] : kZero;
}
} // namespace ConstraintManagerCpp

// Expects a freshly constructed record, since the source arrays are appended to and fields a kind
// does not use keep their defaults.
void BuildConstraintJobData(const ConstraintComponent& constraint, ConstraintJobData& record)
{
    const FillRules rules = RulesFor(constraint);
    // Must be set before FillKind, which may overwrite it.
    record.weight = rules.weight;
    FillKind(constraint, rules, record);
    Transform* own = constraint.GetGameObjectPtr() != nullptr ? constraint.GetGameObject().QueryTransform() : nullptr;
    record.target = own != nullptr ? own->GetTransformAccess() : TransformAccess();
    const ParentConstraint* parent =
        constraint.Is<ParentConstraint>() ? static_cast<const ParentConstraint*>(&constraint) : nullptr;
    const dynamic_array<ConstraintSource>& sources = constraint.GetSources();
    // The four source arrays grow together and stay parallel. With sources A, unresolved, B the
    // record holds two entries, and the second carries B's weight and the offsets from index 2.
    for (size_t j = 0; j < sources.size(); ++j)
    {
        const TransformAccess access = AccessOf(sources[j].sourceTransform);
        if (access.IsNull())
            continue;
        record.sources.push_back(access);
        record.sourceWeights.push_back(sources[j].weight);
        // Each kept source keeps its own offsets, also when an earlier source was skipped.
        record.sourceTranslationOffsets.push_back(
            parent != nullptr ? SourceOffset(parent->GetSourcePositionOffsets(), j, rules.authoredOffsets) : kZero);
        record.sourceRotationOffsets.push_back(
            parent != nullptr ? SourceOffset(parent->GetSourceRotationOffsets(), j, rules.authoredOffsets) : kZero);
    }
}

// Values whose flag is clear are taken from the transform's current local state, so one path
// handles comparing, storing and marking for any combination of flags.
void WriteBackConstraintResult(const ConstraintJobData& record, const ConstraintLocalResult& result, int32_t flags)
{
    const TransformAccess access = record.target;
    if (access.IsNull())
        return;
    TransformHierarchy& h = *access.hierarchy;
    TransformTRS& trs = h.localTRS[access.index];
    const Vector4f position = (flags & ConstraintResultFlag::kPosition) != 0
                                  ? Vector4f(result.position.x, result.position.y, result.position.z, result.position.w)
                                  : trs.position;
    Quaternionf rotation = (flags & ConstraintResultFlag::kRotation) != 0
                               ? Quaternionf(result.rotation.x, result.rotation.y, result.rotation.z, result.rotation.w)
                               : trs.rotation;
    const Vector4f scale = (flags & ConstraintResultFlag::kScale) != 0
                               ? Vector4f(result.scale.x, result.scale.y, result.scale.z, result.scale.w)
                               : trs.scale;
    // Exact comparison without a tolerance: the smallest difference counts as a change, and so
    // does a NaN, which never equals itself. Each comparison has to run before its value is
    // stored.
    const auto differs = [](const auto& a, const auto& b) { return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w; };
    const bool positionChanged = differs(position, trs.position);
    trs.position = position;
    // Also applies to a rotation kept from the transform, so a stored quaternion that is not of
    // unit length is rewritten and counts as a rotation change even when the flag is clear.
    const kinetra::float4 normalized =
        ConstraintMath::NormalizeRotation({rotation.x, rotation.y, rotation.z, rotation.w});
    rotation = Quaternionf(normalized.x, normalized.y, normalized.z, normalized.w);
    const bool rotationChanged = differs(rotation, trs.rotation);
    trs.rotation = rotation;
    const bool scaleChanged = differs(scale, trs.scale);
    trs.scale = scale;
    // Leaves before any marking, so a constraint that has settled causes no change notifications.
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return;
    // Runs after the new scale is in its slot and only when the scale changed.
    if (scaleChanged)
        UpdateScaleClass(h, static_cast<int32_t>(access.index));
    const uint64_t mask = (positionChanged ? h.positionInterestMask : 0) | (rotationChanged ? h.rotationInterestMask : 0) |
                          (scaleChanged ? h.scaleInterestMask : 0);
    // Turning or scaling a parent also moves its children, so descendants get wider marks than the
    // target. A rotation-only change marks rotation on the target but rotation and position below
    // it; a scale-only change marks all three below.
    const uint64_t descendants = mask | (rotationChanged || scaleChanged ? h.positionInterestMask : 0) |
                                 (scaleChanged ? h.rotationInterestMask : 0);
    // The self-only interests are added for the target's own slot and not for its descendants.
    Transform::MarkSlotSubtree(access, mask | h.selfOnlyInterestMask, descendants);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(h);
}
