/*
 * Keeps sorting groups in a flat table and brings their sort data up to date once a frame. A
 * sorting change on a renderer leads, through its stored group index or a walk up its parents, to
 * a group whose node goes to the head of the dirty list. The frame's step runs the roots of the
 * linked nodes and then rebuilds the root entries, which leave through the registered copy
 * function. A group's index is its place in both the table and the sort data. The manager refers
 * to groups without owning them, so registration and removal are the caller's duty.
 */
#include "Runtime/Renderers/2D/Sorting/SortingGroupManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/SortingGroupSource.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>

namespace SortingGroupManagerCpp
{
SortingGroupManager* s_Manager = nullptr;
InitCleanupNode s_Node;

void UpdateStep()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void CopyRecords(dynamic_array<SortingGroupRecord>& records)
{
    // Cleared first, so a caller that passes used records gets an empty list, not old ones, when
    // there is no manager.
    records.clear();
    if (s_Manager == nullptr)
        return;
    dynamic_array<SortingGroupSortData> entries(kMemTempAlloc);
    s_Manager->CopySortData(entries);
    records.resize_uninitialized(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        records[i].bounds = AABB(entries[i].position, entries[i].extent);
        records[i].sortingKey = entries[i].sortKey;
    }
}

// A renderer sorts in one slot: the group index in bits 12..31 of its sorting data's high word.
constexpr int32_t kRendererSortingSlotCount = 1;

int32_t GetRendererSortingSlotCount(const Renderer&)
{
    return kRendererSortingSlotCount;
}

uint32_t GetRendererSortingGroupIndex(const Renderer& renderer, int32_t)
{
    return renderer.GetSortingHighBits();
}

void SetRendererSortingGroupIndex(Renderer& renderer, uint32_t index, int32_t)
{
    renderer.SetSortingHighBits(index);
}
} // namespace SortingGroupManagerCpp

// The neighbours are joined before the node's own links are nulled. A null next is what marks a
// node as unlinked, so a second call does nothing.
void SortingGroupListNode::Unlink()
{
    if (!IsInList())
        return;
    previous->next = next;
    next->previous = previous;
    next = nullptr;
    previous = nullptr;
}

SortingGroup::~SortingGroup()
{
    // Neighbours and the list head hold raw pointers to this node, so it has to leave the list
    // before its memory goes. The table is not touched here: a registered group has to go through
    // UnregisterGroup first.
    node.Unlink();
}

SortingGroupManager::SortingGroupManager()
{
    // With the head pointing to itself, nodes can be linked and unlinked at either end without
    // null tests.
    m_DirtyList.next = &m_DirtyList;
    m_DirtyList.previous = &m_DirtyList;
}

SortingGroupManager::~SortingGroupManager()
{
    // Each Unlink moves the head's next on, which ends the loop. A group may outlive the manager,
    // and a node left linked would later write through the dead head.
    while (m_DirtyList.next != &m_DirtyList)
        m_DirtyList.next->Unlink();
    for (SortingGroup* group : m_Groups)
        group->index = kNoSortingGroupIndex;
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    // A root's update may unlink nodes, its own included: the next node is read first.
    for (SortingGroupListNode* node = m_DirtyList.next; node != &m_DirtyList;)
    {
        SortingGroupListNode* next = node->next;
        // A root runs once for each linked node that names it, so three such nodes mean three
        // calls. Neither links nor dirty flags are reset here: a node that stays linked has its
        // root run again next frame.
        if (node->root != nullptr)
            node->root->UpdateSortingGroup();
        node = next;
    }
    // Sized after the roots have run, so that entry i stands for group i of the table as they left
    // it.
    m_SortData.resize_initialized(m_Groups.size());
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const SortingGroup& group = *m_Groups[i];
        // Only roots are refreshed. A group with a parent still takes up its slot, which keeps the
        // later indices in step with the table.
        if (group.parentIndex != kNoSortingGroupIndex)
            continue;
        SortingGroupSortData& entry = m_SortData[i];
        GameObject* gameObject = group.GetSortingGroupGameObject();
        // A group without a game object or transform is placed at the origin.
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        entry.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        entry.extent = Vector3f(1.0f, 1.0f, 1.0f);
        // Layer -1 with order 5 gives 0x7FFF8005 and layer 0 with order 0 gives 0x80008000, so the
        // lower layer comes first whatever the orders are.
        entry.sortKey = MakeSortingGroupKey(group.sortingLayer, group.sortingOrder);
    }
}

void SortingGroupManager::LinkDirty(SortingGroup& group)
{
    group.dirty = 1;
    const SortingGroup* root = group.node.root;
    // The dirty flag is already set at this point, but without a registered root there is nothing
    // the frame's update could run for this node.
    if (root == nullptr || root->index == kNoSortingGroupIndex)
        return;
    SortingGroupListNode& node = group.node;
    if (m_DirtyList.next == &node)
        return;
    // A node linked further down is taken out first, so it is never in the list twice; the head's
    // next is read only afterwards.
    node.Unlink();
    node.next = m_DirtyList.next;
    node.previous = &m_DirtyList;
    // The old first node is reached through the head's next, so its back link is set before that
    // pointer is overwritten. In an empty list the old first node is the head itself.
    m_DirtyList.next->previous = &node;
    m_DirtyList.next = &node;
}

void SortingGroupManager::MarkDirty(uint32_t groupIndex)
{
    // The index may come from a renderer and be out of date, hence the range check. The none value
    // is tested apart because a table of more than 1,048,575 groups would have a real entry there.
    if (groupIndex == kNoSortingGroupIndex || groupIndex >= m_Groups.size())
        return;
    LinkDirty(*m_Groups[groupIndex]);
}

void SortingGroupManager::CopySortData(dynamic_array<SortingGroupSortData>& destination) const
{
    destination.resize_uninitialized(m_SortData.size());
    std::copy(m_SortData.begin(), m_SortData.end(), destination.begin());
}

void SortingGroupManager::RegisterGroup(SortingGroup& group, SortingGroup* root)
{
    // A second registration changes nothing, not even the root; to get another root a group has to
    // be unregistered first.
    if (group.index != kNoSortingGroupIndex)
        return;
    group.index = static_cast<uint32_t>(m_Groups.size());
    group.node.root = root != nullptr ? root : &group;
    m_Groups.push_back(&group);
}

// Removal is by swap: with A, B and C at 0, 1 and 2, removing A puts C at 0 and sets its index to
// 0, while B stays. The pointer comparison turns away a group whose index belongs to another one.
void SortingGroupManager::UnregisterGroup(SortingGroup& group)
{
    if (group.index >= m_Groups.size() || m_Groups[group.index] != &group)
        return;
    const uint32_t index = group.index;
    m_Groups[index] = m_Groups.back();
    m_Groups[index]->index = index;
    m_Groups.pop_back();
    if (index < m_SortData.size())
    {
        m_SortData[index] = m_SortData.back();
        m_SortData.pop_back();
    }
    // Comes after the swap because, when the group is itself the last one, the swap writes its old
    // index back into it.
    group.index = kNoSortingGroupIndex;
    group.node.Unlink();
}

bool SortingGroupManager::IsInDirtyList(const SortingGroup& group) const
{
    return group.node.IsInList();
}

// A linear scan of the table, which the parent search repeats for each ancestor it visits.
SortingGroup* SortingGroupManager::FindGroupOn(const GameObject& gameObject) const
{
    for (SortingGroup* group : m_Groups)
        if (group->GetSortingGroupGameObject() == &gameObject)
            return group;
    return nullptr;
}

SortingGroup* SortingGroupManager::FindSortingGroupInParents(const Renderer& renderer) const
{
    // Only registered groups are in the table, so an object whose group is not registered is passed
    // over like one without a group.
    for (Transform* transform = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObject().QueryTransform()
                                                                       : nullptr;
         transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        SortingGroup* group = gameObject != nullptr ? FindGroupOn(*gameObject) : nullptr;
        // A disabled or inactive group does not end the search; the walk goes on to the parent.
        if (group != nullptr && group->GetEnabled() && group->active != 0)
            return group;
    }
    return nullptr;
}

void SortingGroupManager::UpdateRendererSortingGroup(Renderer& renderer)
{
    using namespace SortingGroupManagerCpp;
    const uint32_t current = GetRendererSortingGroupIndex(renderer, 0);
    if (current != kNoSortingGroupIndex)
    {
        MarkDirty(current);
        return;
    }
    // The renderer's own index is not written when a group is found; the group only becomes dirty,
    // and its root's update has to do the rest.
    SortingGroup* group = FindSortingGroupInParents(renderer);
    if (group == nullptr)
        ClearRendererSortingGroup(renderer);
    else
        LinkDirty(*group);
}

SortingGroupManager* GetSortingGroupManager()
{
    return SortingGroupManagerCpp::s_Manager;
}

void ClearRendererSortingGroup(Renderer& renderer)
{
    using namespace SortingGroupManagerCpp;
    // Once cleared, the renderer's next sorting change searches its parents again instead of
    // marking the old group dirty.
    for (int32_t slot = 0; slot < GetRendererSortingSlotCount(renderer); ++slot)
        SetRendererSortingGroupIndex(renderer, kNoSortingGroupIndex, slot);
}

void InitializeSortingGroupManager()
{
    using namespace SortingGroupManagerCpp;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW(SortingGroupManager, kMemManager);
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateSortingGroupsUpdate] = &UpdateStep;
    SetSortingGroupCopyFunction(&CopyRecords);
}

void CleanupSortingGroupManager()
{
    using namespace SortingGroupManagerCpp;
    if (s_Manager == nullptr)
        return;
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kPostLateUpdateSortingGroupsUpdate];
    // The step and the copy function are taken back only if they are still the ones set at
    // start-up, so a replacement set by other code survives.
    if (step == &UpdateStep)
        step = nullptr;
    if (GetSortingGroupCopyFunction() == &CopyRecords)
        SetSortingGroupCopyFunction(nullptr);
    QUARN_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

void RegisterSortingGroupManagerStatics()
{
    using namespace SortingGroupManagerCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (registry.Contains(s_Node))
        return;
    InitCleanupRegistry::Add(
        s_Node, [](void*) { InitializeSortingGroupManager(); }, [](void*) { CleanupSortingGroupManager(); },
        InitCleanupRegistry::kDefaultOrder, nullptr);
}
