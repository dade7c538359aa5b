#pragma once
// SortingGroupManager: the engine-wide table of sorting groups, which make a sub-tree of renderers sort as
// one unit. It keeps the registered groups, a circular list of the groups whose contents changed and one
// sort-data entry per group; once a frame ("PostLateUpdate/SortingGroupsUpdate") it runs the dirty groups'
// roots and refreshes the roots' entries, which scene culling copies for the render loops. Renderers reach
// it when their sorting changes, when they deactivate and when their parent changes.
// The engine ships no sorting-group component: SortingGroup is what the manager expects of one.
// Threads: main thread (culling copies the entries on the main thread before its jobs run).
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Renderer;
class SortingGroup;

// The 20-bit group index of nobody: a root's parent, an unregistered group, a renderer without a group.
constexpr uint32_t kNoSortingGroupIndex = 0xFFFFF;

// A group's link in the manager's dirty list.
struct SortingGroupListNode
{
    SortingGroupListNode* next = nullptr;
    SortingGroupListNode* previous = nullptr;
    SortingGroup* root = nullptr; // the group whose update runs for this node
    bool IsInList() const { return next != nullptr; }
    void Unlink();
};

// What the manager reads and writes of a sorting group.
class SortingGroup
{
public:
    virtual ~SortingGroup();
    virtual GameObject* GetSortingGroupGameObject() const = 0;
    virtual bool GetEnabled() const = 0;
    // Run for every dirty group's root in the frame's update: recomputes what the group sorts.
    virtual void UpdateSortingGroup() = 0;

    uint8_t active = 1;
    int16_t sortingLayer = 0; // the layer's value (its place in the layer list)
    int16_t sortingOrder = 0;
    uint8_t dirty = 0;
    uint32_t parentIndex = kNoSortingGroupIndex; // none: a root
    uint32_t index = kNoSortingGroupIndex;       // none: not registered
    SortingGroupListNode node;
};

// One group's entry: its world position, a unit extent and its sort key.
struct SortingGroupSortData
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f extent{1.0f, 1.0f, 1.0f};
    uint32_t sortKey = 0;
};

// ((layer XOR 0x8000) << 16) | ((order + 0x8000) & 0xFFFF): unsigned comparison orders by layer, then by
// order, both as signed 16-bit values.
constexpr uint32_t MakeSortingGroupKey(int16_t layer, int16_t order)
{
    return ((static_cast<uint32_t>(static_cast<uint16_t>(layer)) ^ 0x8000u) << 16) |
           ((static_cast<uint32_t>(static_cast<int32_t>(order) + 0x8000)) & 0xFFFFu);
}

class SortingGroupManager
{
public:
    SortingGroupManager();
    ~SortingGroupManager();
    SortingGroupManager(const SortingGroupManager&) = delete;
    SortingGroupManager& operator=(const SortingGroupManager&) = delete;

    // The frame's update: nothing without groups; else runs the root of every node of the dirty list
    // (which stays as it is), then refreshes the entry of every root group.
    void Update();
    // Marks the group dirty and, when its root is registered, links it at the head of the dirty list.
    // The none index and indices past the end are ignored.
    void MarkDirty(uint32_t groupIndex);
    // The destination becomes a copy of every entry.
    void CopySortData(dynamic_array<SortingGroupSortData>& destination) const;

    // A group component's registration: the group takes the next index (and its node the root given,
    // itself when none). Unregistering moves the last group into the freed index and unlinks the node.
    void RegisterGroup(SortingGroup& group, SortingGroup* root = nullptr);
    void UnregisterGroup(SortingGroup& group);
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
    SortingGroup* GetGroup(uint32_t index) const { return index < m_Groups.size() ? m_Groups[index] : nullptr; }
    // Whether the group's node is linked (tests).
    bool IsInDirtyList(const SortingGroup& group) const;

    // The nearest usable (enabled, active, registered) group on the renderer's game object or above it.
    SortingGroup* FindSortingGroupInParents(const Renderer& renderer) const;
    // After a sorting change: a renderer without a group looks for one above it (none clears its slots;
    // found: that group goes dirty); one with a group marks it dirty.
    void UpdateRendererSortingGroup(Renderer& renderer);

private:
    void LinkDirty(SortingGroup& group);
    SortingGroup* FindGroupOn(const GameObject& gameObject) const;

    dynamic_array<SortingGroup*> m_Groups{kMemDynamicArray};
    dynamic_array<SortingGroupSortData> m_SortData{kMemDynamicArray};
    SortingGroupListNode m_DirtyList; // the head: points to itself when empty
};

// Null before start-up and after shutdown.
SortingGroupManager* GetSortingGroupManager();
// Sets every sorting slot of the renderer to no group (deactivation, a parent change).
void ClearRendererSortingGroup(Renderer& renderer);
// Adds the manager's start-up and shutdown to the process's init/clean-up registry.
void RegisterSortingGroupManagerStatics();
// The manager's start-up and shutdown themselves (tests run them directly).
void InitializeSortingGroupManager();
void CleanupSortingGroupManager();
