// Transform: the hierarchy maintenance behind re-parenting, waking up, cloning, replacement, merging
// and destruction. Every operation keeps the invariants of TransformHierarchy: the chain is the
// depth-first order of m_Children, subtree sizes add up, and each slot's owner points back at it.
#include "Runtime/BaseClasses/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>

namespace TransformHierarchyLinksCpp
{
// Hands the hierarchy to the change dispatch so its marked changes get handled. While no dispatch
// exists this does nothing, so the operations below need no check of their own.
void Queue(TransformHierarchy& hierarchy)
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(hierarchy);
}

// Reports `kinds` for the slot and everything below it to the hierarchy-change dispatch, which is
// separate from the value-change dispatch used by Queue. Does nothing while there is none.
void DispatchSubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds)
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->DispatchSubtree(hierarchy, slot, kinds);
}

// Keeps the list free of duplicates by a linear scan. RebuildTransformHierarchies destroys entries
// of this list one by one, so a hierarchy listed twice would be destroyed twice.
void AddDistinct(dynamic_array<TransformHierarchy*>& list, TransformHierarchy* hierarchy)
{
    for (TransformHierarchy* entry : list)
    {
        if (entry == hierarchy)
            return;
    }
    list.push_back(hierarchy);
}

// Follows the nextSlot chain from slot 0 until a negative index ends it, and stops at the first
// slot that still has an owner. False means no transform refers to the hierarchy through an owned
// slot, which is the condition for destroying it after a rebuild.
bool HasOwnedSlot(const TransformHierarchy& hierarchy)
{
    for (int32_t slot = 0; slot >= 0; slot = hierarchy.nextSlot[slot])
    {
        if (hierarchy.slotTransform[slot] != nullptr)
            return true;
    }
    return false;
}
} // namespace TransformHierarchyLinksCpp

// The result includes the transform itself, so a leaf gives 1. It sizes the hierarchy that
// Rebuilder::AssignTree then fills, so both have to follow children by the same test; if they
// differed, slots would be left over or run out.
int32_t Transform::CountTransformsInSubtree() const
{
    if (m_Children.empty())
        return 1;
    // A stack of its own: a tree may be far deeper than the thread's stack has room for calls. Only
    // children that name the transform as father are followed: lists that broken data left pointing
    // elsewhere (even back up the tree) must not be counted or walked twice.
    int32_t count = 0;
    dynamic_array<const Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Transform* transform = pending.back();
        pending.pop_back();
        ++count;
        for (const Transform* child : transform->m_Children)
        {
            if (child != nullptr && child->m_Father == transform)
                pending.push_back(child);
        }
    }
    return count;
}

// Goes to the last child at each level until a leaf. Because the chain is depth-first, that leaf
// holds the final slot of the subtree: for A with children B and C, and C with child D, the walk
// is A, C, D. A transform without children returns its own slot. The slots read here must be
// current.
int32_t Transform::GetLastDescendantSlot() const
{
    const Transform* last = this;
    while (!last->m_Children.empty())
        last = last->m_Children.back();
    return static_cast<int32_t>(last->m_HierarchySlot.index);
}

// Walks `count` slots along the chain and makes each owner point back at its slot, then derives
// parentSlot and depth from the owner's m_Father. The chain, slotTransform and the m_Father
// pointers must be right beforehand, and the father of the first slot must already have its slot
// in this hierarchy. Slots without an owner are passed over.
void Transform::UpdateHierarchyLinks(TransformHierarchy& hierarchy, int32_t firstSlot, int32_t count)
{
    int32_t slot = firstSlot;
    for (int32_t i = 0; i < count; ++i, slot = hierarchy.nextSlot[slot])
    {
        Transform* owner = hierarchy.slotTransform[slot];
        if (owner == nullptr)
            continue;
        owner->SetHierarchySlot(TransformAccess{&hierarchy, static_cast<uint32_t>(slot)});
        // In pre-order a father's slot and depth are already up to date when its children are reached.
        if (slot == 0 || owner->m_Father == nullptr)
        {
            // -1 is what ends every walk up through parentSlot, so a root must have it.
            hierarchy.parentSlot[slot] = -1;
            hierarchy.depth[slot] = 0;
        }
        else
        {
            // The father's own slot is used as an index into this hierarchy, so the father has to
            // live in the same one.
            const int32_t fatherSlot = static_cast<int32_t>(owner->m_Father->m_HierarchySlot.index);
            hierarchy.parentSlot[slot] = fatherSlot;
            hierarchy.depth[slot] = hierarchy.depth[fatherSlot] + 1;
        }
    }
}

// Makes room for `slotsToAdd` more slots. Growing replaces the TransformHierarchy object, so
// callers must read m_HierarchySlot again afterwards, as MoveSubtree does. Without a hierarchy
// there is nothing to grow.
void Transform::EnsureHierarchyCapacity(int32_t slotsToAdd)
{
    TransformHierarchy* hierarchy = GetTransformAccess().hierarchy;
    if (hierarchy == nullptr)
        return;
    const uint32_t needed = hierarchy->usedSlots + static_cast<uint32_t>(slotsToAdd);
    // Growing to twice the need spaces out the copies. With 10 slots used, 3 to add and a capacity
    // of 12, 13 are needed and the new capacity is 26.
    if (needed > hierarchy->slotCapacity)
        ResizeHierarchy(needed * 2);
}

// Copies the whole tree into a hierarchy of the new capacity, moves the owners over, then destroys
// the old one. References, pointers and TransformAccess values taken from the old hierarchy are
// invalid afterwards.
void Transform::ResizeHierarchy(uint32_t capacity)
{
    using namespace TransformHierarchyLinksCpp;
    TransformHierarchy* old = GetTransformAccess().hierarchy;
    // A capacity below usedSlots could not hold the tree, so the request is ignored, as is one
    // that changes nothing.
    if (old == nullptr || capacity == old->slotCapacity || capacity < old->usedSlots)
        return;
    Transform* root = old->slotTransform[0];
    TransformHierarchy* hierarchy =
        CreateTransformHierarchy(capacity, root != nullptr ? root->GetMemoryLabel() : old->memoryLabel);
    CopySubtreeToNewHierarchy(*old, 0, *hierarchy, nullptr);
    UpdateHierarchyLinks(*hierarchy, 0, static_cast<int32_t>(hierarchy->usedSlots));
    // Destroyed after UpdateHierarchyLinks has pointed the owners at the new slots; the other way
    // round they would refer to freed memory in between.
    DestroyTransformHierarchy(old);
    Queue(*hierarchy);
    // Sent from slot 0 because the whole tree now lives in another hierarchy object, even where a
    // slot index stayed the same.
    DispatchSubtree(*hierarchy, 0, TransformHierarchyChangeKind::kHierarchySlotMoved);
}

namespace TransformHierarchyLinksCpp
{
// Pre-order slot assignment of one tree into a fresh hierarchy.
struct Rebuilder
{
    // The hierarchy being filled. It needs a slot for each transform of the tree before AssignTree
    // runs, since Assign does no growing.
    TransformHierarchy& hierarchy;
    // Collects the hierarchies the transforms came from. It is shared by the rebuilders of one
    // RebuildTransformHierarchies call, which decides at the end which of them can go.
    dynamic_array<TransformHierarchy*>& oldHierarchies;
    // The next slot to hand out. Slots are given in pre-order from 0, and Assign writes no
    // nextSlot, so the chain of the fresh hierarchy has to run in index order already.
    int32_t counter = 0;

    // The transform at the top of `transform`'s tree, through the fathers; a loop of fathers is cut first.
    static Transform* TopByFather(Transform* transform);
    void AssignTree(Transform& top);
    // Gives x the next slot; returns it.
    int32_t Assign(Transform& x, int32_t parentSlot);
};
} // namespace TransformHierarchyLinksCpp

// Climbs m_Father rather than parentSlot, so it also works for transforms without a hierarchy and
// for links that changed since the slots were assigned.
Transform* TransformHierarchyLinksCpp::Rebuilder::TopByFather(Transform* transform)
{
    // Broken data that no consistency check repaired would keep the walk below going round a loop.
    transform->CutFatherLoop("Transform is its own ancestor; detached from its parent");
    while (transform->m_Father != nullptr)
        transform = transform->m_Father;
    return transform;
}

void TransformHierarchyLinksCpp::Rebuilder::AssignTree(Transform& top)
{
    // Pre-order with a stack of its own (a tree may be deeper than the thread's stack allows calls):
    // the children are pushed last first, so they are taken in m_Children order.
    struct Pending
    {
        Transform* transform;
        // The father's slot, known by the time its children are pushed; -1 for the top.
        int32_t parentSlot;
    };
    dynamic_array<Pending> pending(kMemTempAlloc);
    pending.push_back(Pending{&top, -1});
    while (!pending.empty())
    {
        const Pending next = pending.back();
        pending.pop_back();
        // The slot is taken when a transform is popped, not when it is pushed. For a top with
        // children B and C, and B with child D: C and B are pushed, B gets slot 1 and pushes D, D
        // gets 2, C gets 3.
        const int32_t slot = Assign(*next.transform, next.parentSlot);
        const dynamic_array<Transform*>& children = next.transform->m_Children;
        // Counting down with the test before the decrement takes effect lets an unsigned index
        // stop at 0, and an empty list runs no step.
        for (size_t i = children.size(); i-- > 0;)
        {
            // As in CountTransformsInSubtree: only the children that name this father.
            if (children[i] != nullptr && children[i]->m_Father == next.transform)
                pending.push_back(Pending{children[i], slot});
        }
    }
}

// Fills one slot from one of two sources. A transform that had a slot brings its values, change
// bits and interest bits along; one without starts from its m_Local fields with interest worked
// out anew.
int32_t TransformHierarchyLinksCpp::Rebuilder::Assign(Transform& x, int32_t parentSlot)
{
    const int32_t slot = counter++;
    // Read before SetHierarchySlot replaces it; afterwards the old slot and the values in it could
    // no longer be found.
    const TransformAccess previous = x.GetTransformAccess();
    x.SetHierarchySlot(TransformAccess{&hierarchy, static_cast<uint32_t>(slot)});
    hierarchy.parentSlot[slot] = parentSlot;
    // The father was assigned earlier in pre-order, so its depth is final here: root 0, child 1,
    // grandchild 2.
    hierarchy.depth[slot] = parentSlot >= 0 ? hierarchy.depth[parentSlot] + 1 : 0;
    hierarchy.slotTransform[slot] = &x;
    if (previous.hierarchy != nullptr)
    {
        const TransformHierarchy& old = *previous.hierarchy;
        const uint32_t from = previous.index;
        hierarchy.localTRS[slot] = old.localTRS[from];
        hierarchy.scaleClass[slot] = old.scaleClass[from];
        // Carrying the change bits over keeps changes that were marked but not yet dispatched from
        // being lost in a rebuild.
        hierarchy.changedBits[slot] = old.changedBits[from];
        hierarchy.interestBits[slot] = old.interestBits[from];
        SetHierarchyInterest(hierarchy, slot, old.hierarchyInterestBits[from]);
        // The old slot no longer has an owner; the old hierarchy goes once none of its slots has.
        if (previous.hierarchy->slotTransform[from] == &x)
            previous.hierarchy->slotTransform[from] = nullptr;
        // Many transforms usually come from the same hierarchy, hence the distinct list.
        AddDistinct(oldHierarchies, previous.hierarchy);
    }
    else
    {
        SetLocalTRS(hierarchy, slot, x.m_LocalPosition, x.m_LocalRotation, x.m_LocalScale);
        const uint64_t hasChanged = Transform::GetHasChangedSystemMask();
        // A fresh slot counts as changed for write-backs too: its values may differ from their last write.
        hierarchy.changedBits[slot] = hasChanged | Transform::GetWriteBackSystemMask();
        // The interest bits get their starting value before the dispatches recompute interest for
        // the slot, so nothing computed there is overwritten.
        hierarchy.interestBits[slot] = hasChanged;
        hierarchy.hierarchyInterestBits[slot] = 0;
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->RecomputeClassInterest(hierarchy, static_cast<uint32_t>(slot));
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->RecomputeClassInterest(hierarchy, static_cast<uint32_t>(slot));
    }
    // The hierarchy-wide masks are the union of the slots' bits. They are gathered after both
    // branches so that copied as well as recomputed bits count.
    hierarchy.anyChanged |= hierarchy.changedBits[slot];
    hierarchy.anyInterest |= hierarchy.interestBits[slot];
    return slot;
}

// Rebuilds the whole tree this transform belongs to, not just its subtree, since the top is looked
// up through the fathers.
void Transform::RebuildTransformHierarchy()
{
    Transform* self = this;
    RebuildTransformHierarchies(&self, 1);
}

// Works in three passes: build a new hierarchy for each distinct tree, destroy the old ones nobody
// uses any more, then notify. `roots` may hold nulls, duplicates and transforms that are not at
// the top of their tree.
void Transform::RebuildTransformHierarchies(Transform* const* roots, size_t count)
{
    using namespace TransformHierarchyLinksCpp;
    dynamic_array<TransformHierarchy*> oldHierarchies(kMemTempAlloc);
    dynamic_array<TransformHierarchy*> built(kMemTempAlloc);
    dynamic_array<Transform*> tops(kMemTempAlloc);
    // A loaded file lists every transform of its trees: one already given a hierarchy built here is
    // not walked up to its top again (that walk for each transform of a deep tree is quadratic). Many
    // roots are looked up in sets, a few in the lists.
    constexpr size_t kListedLookUps = 16;
    const bool many = count > kListedLookUps;
    core::hash_set<TransformHierarchy*> builtSet(kMemTempAlloc);
    core::hash_set<Transform*> topSet(kMemTempAlloc);
    auto isBuilt = [&](TransformHierarchy* hierarchy)
    {
        if (hierarchy == nullptr)
            return false;
        if (many)
            return builtSet.contains(hierarchy);
        return std::find(built.begin(), built.end(), hierarchy) != built.end();
    };
    for (size_t i = 0; i < count; ++i)
    {
        if (roots[i] == nullptr || isBuilt(roots[i]->m_HierarchySlot.hierarchy))
            continue;
        Transform* top = Rebuilder::TopByFather(roots[i]);
        // Catches a transform that names a father which does not list it as a child: AssignTree
        // did not reach it, so it is in no built hierarchy, yet its top has been handled already.
        if (many ? !topSet.insert(top).second : std::find(tops.begin(), tops.end(), top) != tops.end())
            continue;
        tops.push_back(top);
        const int32_t size = top->CountTransformsInSubtree();
        TransformHierarchy* hierarchy = CreateTransformHierarchy(static_cast<uint32_t>(size), top->GetMemoryLabel());
        // Slot 0 belongs to the top transform, so a tree of 5 takes 4 more.
        TakeFreeSlots(*hierarchy, size - 1);
        Rebuilder rebuilder{*hierarchy, oldHierarchies};
        rebuilder.AssignTree(*top);
        built.push_back(hierarchy);
        if (many)
            builtSet.insert(hierarchy);
    }
    // Waits until all trees are assigned because one old hierarchy may feed several new ones, as
    // when a tree was split. One that still has an owned slot stays alive for that owner.
    for (TransformHierarchy* old : oldHierarchies)
    {
        if (!HasOwnedSlot(*old))
            DestroyTransformHierarchy(old);
    }
    // Notifying comes last, so a dispatch for one tree does not run while another is half rebuilt.
    for (TransformHierarchy* hierarchy : built)
    {
        Queue(*hierarchy);
        DispatchSubtree(*hierarchy, 0, TransformHierarchyChangeKind::kHierarchySlotMoved);
    }
}

// Dissolves the whole hierarchy, not just the part below this transform. Its transforms afterwards
// work from their m_Local fields, which the getters and setters fall back to without a hierarchy.
void Transform::TearDownTransformHierarchy()
{
    TransformHierarchy* hierarchy = GetTransformAccess().hierarchy;
    if (hierarchy == nullptr)
        return;
    // Sent while the slots still have owners and values.
    TransformHierarchyLinksCpp::DispatchSubtree(*hierarchy, 0, TransformHierarchyChangeKind::kHierarchyCleared);
    for (int32_t slot = 0; slot >= 0; slot = hierarchy->nextSlot[slot])
    {
        Transform* owner = hierarchy->slotTransform[slot];
        if (owner == nullptr)
            continue;
        // The values must be copied out before the owner loses its slot; they would be gone with
        // the hierarchy.
        owner->CopySlotToSerialized();
        owner->SetHierarchySlot(TransformAccess());
    }
    DestroyTransformHierarchy(hierarchy);
}

// Brings the slots in line after the pointers changed: m_Father must already name the new father
// and this transform must already be the last of its m_Children. A null `oldFather` means it was a
// root, a null `newFather` that it becomes one. Returns the kinds of change that took place; no
// hierarchy-change dispatch happens in here.
uint32_t Transform::MoveSubtree(Transform* oldFather, Transform* newFather)
{
    using namespace TransformHierarchyLinksCpp;
    using namespace TransformHierarchyChangeKind;
    TransformHierarchy* source = m_HierarchySlot.hierarchy;
    int32_t slot = static_cast<int32_t>(m_HierarchySlot.index);
    int32_t size = 0;
    // Besides the last slot, this yields the number of slots in the subtree, which sizes the
    // target and bounds the link updates.
    const int32_t sourceLast = GetLastSlotOfSubtree(*source, slot, &size);

    // A new root gets a hierarchy of exactly its subtree's size. The range is copied first, then
    // taken out of the source chain, and then freed for reuse.
    if (newFather == nullptr)
    {
        TransformHierarchy* hierarchy = CreateTransformHierarchy(static_cast<uint32_t>(size), GetMemoryLabel());
        CopySubtreeToNewHierarchy(*source, slot, *hierarchy, nullptr);
        UnlinkSlotRange(*source, slot, sourceLast);
        FreeSlotRange(*source, slot, sourceLast);
        UpdateHierarchyLinks(*hierarchy, 0, size);
        Queue(*hierarchy);
        return kHierarchySlotMoved | kHierarchyParentChanged;
    }

    // A former root owned its whole hierarchy, so it cannot share one with the new father.
    const bool sameHierarchy =
        oldFather != nullptr && oldFather->m_HierarchySlot.hierarchy == newFather->m_HierarchySlot.hierarchy;
    // Must come before `target` is bound, because growing replaces the new father's hierarchy. The
    // source is a different hierarchy here and is not touched by it.
    if (!sameHierarchy)
        newFather->EnsureHierarchyCapacity(size);
    TransformHierarchy& target = *newFather->m_HierarchySlot.hierarchy;
    const int32_t fatherSlot = static_cast<int32_t>(newFather->m_HierarchySlot.index);
    // The new father's last descendant before this transform joined its children (it is the last one).
    const size_t childCount = newFather->m_Children.size();
    // With fewer than two children there is no earlier sibling and the range goes right behind the
    // father. Example: the father in slot 0 has an earlier child in slot 1, which has a child in
    // slot 2; the subtree is linked after slot 2.
    const int32_t after = childCount >= 2 ? newFather->m_Children[childCount - 2]->GetLastDescendantSlot() : fatherSlot;

    // No subtree size of any ancestor changes: slots keep depths, which only the moved slots change.
    if (sameHierarchy)
    {
        // Within one hierarchy the subtree is just relinked. Slot indices and stored values stay,
        // so TransformAccess values remain valid and kHierarchySlotMoved is not reported.
        UnlinkSlotRange(target, slot, sourceLast);
        LinkSlotRangeAfter(target, after, slot, sourceLast);
        UpdateHierarchyLinks(target, slot, size);
        return kHierarchyParentChanged;
    }

    int32_t first = 0;
    int32_t last = 0;
    CopySubtreeToFreeSlots(*source, slot, target, nullptr, first, last);
    // A former root leaves nothing behind, so its hierarchy goes as a whole. Otherwise the rest of
    // the tree stays and just the moved range is given back.
    if (oldFather == nullptr)
    {
        DestroyTransformHierarchy(source);
    }
    else
    {
        UnlinkSlotRange(*source, slot, sourceLast);
        FreeSlotRange(*source, slot, sourceLast);
    }
    LinkSlotRangeAfter(target, after, first, last);
    // Gives the moved transforms their new slots, parents and depths; the new father's slot is
    // already current.
    UpdateHierarchyLinks(target, first, size);
    Queue(target);
    return kHierarchySlotMoved | kHierarchyParentChanged;
}

// Pairs the i-th slot of the clone's chain with sourceTransforms[i], so both must be in the same
// order. slotMap turns a source slot index into the clone's: if the source's parent is slot 4 and
// slotMap[4] is 12, the clone's parent is slot 12.
void Transform::RebuildClonedHierarchyLinks(TransformHierarchy& hierarchy, const Transform* const* sourceTransforms,
                                            const int32_t* slotMap, int32_t firstSlot, int32_t count)
{
    int32_t slot = firstSlot;
    for (int32_t i = 0; i < count; ++i, slot = hierarchy.nextSlot[slot])
    {
        Transform* owner = hierarchy.slotTransform[slot];
        const Transform* source = sourceTransforms[i];
        owner->SetHierarchySlot(TransformAccess{&hierarchy, static_cast<uint32_t>(slot)});
        // The first slot is the clone's root. Its source's parent lies outside the copied range
        // and has no entry to look up, so the parentSlot already set for it is kept.
        if (i > 0)
        {
            const TransformAccess sourceAccess = source->m_HierarchySlot;
            hierarchy.parentSlot[slot] = slotMap[sourceAccess.hierarchy->parentSlot[sourceAccess.index]];
        }
        const int32_t parentSlot = hierarchy.parentSlot[slot];
        hierarchy.depth[slot] = parentSlot >= 0 ? hierarchy.depth[parentSlot] + 1 : 0;
        // Derived from the slot just written, so m_Father and parentSlot agree. Slots of the clone
        // need their owners in slotTransform before this runs.
        owner->m_Father = parentSlot >= 0 ? hierarchy.slotTransform[parentSlot] : nullptr;
        owner->m_Children.resize_uninitialized(source->m_Children.size());
        // Keeps the source's child order. Each child of a source must itself be part of the copied
        // range, or slotMap has no valid entry for it.
        for (size_t c = 0; c < source->m_Children.size(); ++c)
            owner->m_Children[c] = hierarchy.slotTransform[slotMap[source->m_Children[c]->m_HierarchySlot.index]];
    }
    NoteChildListChange();
}

// Adds the clone as last child and links its slots into the chain. They must already be in this
// transform's hierarchy, and `after` must be the last slot of this subtree before the adoption, or
// the chain stops being depth-first. root.m_Father is not set here; RebuildClonedHierarchyLinks
// does that.
void Transform::AdoptClonedSubtree(Transform& root, int32_t after, int32_t firstSlot, int32_t lastSlot)
{
    TransformHierarchy& hierarchy = *m_HierarchySlot.hierarchy;
    m_Children.push_back(&root);
    NoteChildListChange();
    LinkSlotRangeAfter(hierarchy, after, firstSlot, lastSlot);
}

// Handles three cases: without a hierarchy just the father's child list changes, a root takes its
// whole hierarchy along, and any other transform gives back the slot range of its subtree.
void Transform::DetachForDestroy()
{
    using namespace TransformHierarchyChangeKind;
    const TransformAccess access = GetTransformAccess();
    Transform* father = m_Father;
    if (access.hierarchy == nullptr)
    {
        if (father != nullptr)
        {
            father->RemoveFromChildren(*this);
            m_Father = nullptr;
        }
        return;
    }
    TransformHierarchy& hierarchy = *access.hierarchy;
    const int32_t slot = static_cast<int32_t>(access.index);
    // Sent before any slot loses its owner, so listeners can still find the transforms concerned.
    TransformHierarchyLinksCpp::DispatchSubtree(hierarchy, slot, kHierarchyDestroyed);
    // Descendants lose their slots together with the root, so none keeps an access into the
    // destroyed hierarchy. Their m_Father and m_Children are left as they are.
    if (father == nullptr)
    {
        for (int32_t s = 0; s >= 0; s = hierarchy.nextSlot[s])
        {
            if (Transform* owner = hierarchy.slotTransform[s])
                owner->SetHierarchySlot(TransformAccess());
            hierarchy.slotTransform[s] = nullptr;
        }
        DestroyTransformHierarchy(&hierarchy);
        return;
    }
    father->RemoveFromChildren(*this);
    m_Father = nullptr;
    int32_t size = 0;
    const int32_t last = GetLastSlotOfSubtree(hierarchy, slot, &size);
    // Walks by count along nextSlot, which works as long as the range is still linked; hence this
    // comes before the unlinking.
    for (int32_t i = 0, s = slot; i < size; ++i, s = hierarchy.nextSlot[s])
    {
        if (Transform* owner = hierarchy.slotTransform[s])
            owner->SetHierarchySlot(TransformAccess());
        hierarchy.slotTransform[s] = nullptr;
    }
    UnlinkSlotRange(hierarchy, slot, last);
    FreeSlotRange(hierarchy, slot, last);
    // The father stays in the hierarchy and keeps its slot, so it and its ancestors can be told
    // that the children changed.
    const int32_t fatherSlot = static_cast<int32_t>(father->m_HierarchySlot.index);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->DispatchSelfAndAncestors(hierarchy, fatherSlot, kHierarchyChildrenChanged);
    if (GameObject* fatherObject = father->GetGameObjectPtr())
    {
        MessageData data;
        fatherObject->SendMessageAny(kOnTransformChildrenChanged, data);
    }
}

// Puts this transform exactly where `old` was: same child index, children, place in the root list
// and slot. Afterwards `old` has no father and no slot, and holds whatever children this one had
// before the swap.
void Transform::TakeOverFrom(Transform& old)
{
    if (&old == this)
        return;
    if (Transform* father = old.m_Father)
    {
        const int32_t index = father->GetChildIndex(old);
        // Overwriting the entry, rather than removing and appending, keeps the sibling order.
        if (index >= 0)
            father->m_Children[static_cast<size_t>(index)] = this;
        m_Father = father;
        old.m_Father = nullptr;
    }
    m_Children.swap(old.m_Children);
    NoteChildListChange();
    for (Transform* child : m_Children)
        child->m_Father = this;
    // The new transform holds the old one's place in the root list.
    if (old.m_SceneRootLink.IsInList())
    {
        m_SceneRootLink.RemoveFromList();
        // Inserted behind `old` before that one is removed, so the position survives: X, old, Y
        // becomes X, old, this, Y and then X, this, Y.
        m_SceneRootLink.InsertAfter(old.m_SceneRootLink);
        m_Scene = old.m_Scene;
        QuarnScene::RemoveRootTransform(old);
    }
    const TransformAccess access = old.GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        // Just the owner of the slot changes. Chain, depths and the children's parentSlot stay
        // valid, so no rebuild is needed.
        access.hierarchy->slotTransform[access.index] = this;
        SetHierarchySlot(access);
        old.SetHierarchySlot(TransformAccess());
        // Runs after SetHierarchySlot, since it reads this transform's own slot.
        CopySlotToSerialized();
    }
    else
    {
        m_LocalPosition = old.m_LocalPosition;
        m_LocalRotation = old.m_LocalRotation;
        m_LocalScale = old.m_LocalScale;
    }
}

// Moves this transform's children to `kept` and takes this one out of the tree. `kept` inherits
// its place if it has no father itself. The pointers are changed first and the hierarchies are
// rebuilt at the end.
void Transform::MergeInto(Transform& kept, bool copyLocal)
{
    if (&kept == this)
        return;
    // Taken before any pointer changes: afterwards GetRoot could lead elsewhere and a tree in need
    // of a rebuild would be missed. This transform is listed too because it ends up alone.
    Transform* formerRoots[3] = {&GetRoot(), &kept.GetRoot(), this};
    // Remembered before the removal from the root list, because `kept` may have to join this
    // scene's roots further down.
    QuarnScene* scene = m_Scene;
    QuarnScene::RemoveRootTransform(*this);
    // Only broken data puts the kept transform below this one; lifting it out first keeps the
    // adoption below from tying a loop.
    if (kept.m_Father != nullptr && kept.IsChildOf(*this))
    {
        kept.m_Father->RemoveFromChildren(kept);
        kept.m_Father = nullptr;
    }
    if (Transform* father = m_Father)
    {
        const int32_t index = father->GetChildIndex(*this);
        // A fatherless `kept` takes over the exact child index; otherwise this transform's entry
        // is simply erased. If the father does not list this transform, neither happens.
        if (kept.m_Father == nullptr && index >= 0)
        {
            father->m_Children[static_cast<size_t>(index)] = &kept;
            kept.m_Father = father;
        }
        else if (index >= 0)
        {
            father->m_Children.erase(father->m_Children.begin() + index);
        }
        m_Father = nullptr;
    }
    for (Transform* child : m_Children)
    {
        // Guards against listing a child twice when `kept` already has it.
        if (kept.GetChildIndex(*child) < 0)
            kept.m_Children.push_back(child);
        child->m_Father = &kept;
    }
    m_Children.clear();
    NoteChildListChange();
    // A transform with a father does not belong in a root list. A root moves to this transform's
    // former scene unless it is there already or is persistent.
    if (kept.m_Father != nullptr)
        QuarnScene::RemoveRootTransform(kept);
    else if (scene != nullptr && kept.m_Scene != scene && !kept.IsPersistent())
    {
        QuarnScene::RemoveRootTransform(kept);
        QuarnScene::AddRootTransform(*scene, kept);
    }
    // Done while the old slots are still in place: the setters write to the slot of `kept`, and
    // the rebuild carries those values to the new one.
    if (copyLocal)
    {
        const Vector3f position = GetLocalPosition();
        kept.SetLocalPosition(position);
        kept.SetLocalRotation(GetLocalRotation());
        kept.SetLocalScale(GetLocalScale());
        if (RectTransform* rect = DynamicObjectCast<RectTransform>(&kept))
            rect->SetAnchoredPositionRaw(position.x, position.y);
    }
    ForgetAcyclicFathers();
    // Trees whose links changed get records that match them again.
    const bool anyHierarchy =
        formerRoots[0]->HasHierarchy() || formerRoots[1]->HasHierarchy() || HasHierarchy() || kept.HasHierarchy();
    if (anyHierarchy)
    {
        // The four may name the same tree several times; RebuildTransformHierarchies builds each
        // one once.
        Transform* roots[4] = {formerRoots[0], formerRoots[1], formerRoots[2], &kept};
        RebuildTransformHierarchies(roots, 4);
    }
}
