#pragma once
// ReflectionProbeAnchorManager: the Transforms renderers name as their probe anchor, counted by the
// renderers that name them, each with its world position cached and kept current through the
// transform change dispatch ("ReflectionProbeAnchorManager::kChangeSystem") and, across hierarchy
// changes, the hierarchy dispatch ("ReflectionProbeAnchorManager::kHierarchyChangeSystem"), so that
// preparing a render node never walks a Transform. Also works out a node's probe sampling box and
// anchor probe. One instance, made and unmade with the ReflectionProbes manager.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3f.h"

#include <cstdint>

class Transform;

// What the render-node preparation stores for a node's probes.
struct NodeProbeFields
{
    AABB samplingBox;
    int16_t anchorProbeIndex = -1;
    int16_t anchorImportance = -1;
};

class ReflectionProbeAnchorManager
{
public:
    struct Entry
    {
        int32_t dirty = 1;
        int32_t referenceCount = 0;
        Vector3f position{0.0f, 0.0f, 0.0f};
        // Set while the entry is resolved (not dirty).
        Transform* transform = nullptr;
    };

    ReflectionProbeAnchorManager();
    ~ReflectionProbeAnchorManager();
    ReflectionProbeAnchorManager(const ReflectionProbeAnchorManager&) = delete;
    ReflectionProbeAnchorManager& operator=(const ReflectionProbeAnchorManager&) = delete;

    // ID 0 is ignored by both.
    void AddAnchorReference(int32_t anchorInstanceID);
    void RemoveAnchorReference(int32_t anchorInstanceID);
    // Resolves the dirty anchors that now have a Transform, then re-reads the moved ones.
    void Update();
    // anchor null: no anchor.
    NodeProbeFields ComputeNodeProbes(Transform* anchor, const AABB& rendererBounds) const;
    // The same from an anchor ID through the registry's resolved entries only, so it may run on a job
    // worker while the main thread waits: an anchor without a resolved entry counts as none.
    NodeProbeFields ComputeNodeProbesForAnchor(int32_t anchorInstanceID, const AABB& rendererBounds) const;
    // The cached position; the Transform's own for an anchor without an entry.
    Vector3f GetAnchorPosition(Transform& anchor) const;
    bool IsAnchor(const Transform& anchor) const;

    const Entry* FindEntry(int32_t anchorInstanceID) const { return m_Entries.find_value(anchorInstanceID); }
    size_t GetDirtyCount() const { return m_Dirty.size(); }
    TransformChangeSystemHandle GetChangeSystem() const { return m_ChangeSystem; }
    TransformHierarchySystemHandle GetHierarchySystem() const { return m_HierarchySystem; }

private:
    static void OnHierarchyChanged(const TransformAccess* transforms, size_t count);
    void RegisterSystems();
    void SetInterest(Transform& transform, bool interested);
    void Resolve(Transform& transform, Entry& entry);

    core::hash_set<int32_t> m_Dirty;
    core::hash_map<int32_t, Entry> m_Entries;
    TransformChangeSystemHandle m_ChangeSystem = -1;
    TransformHierarchySystemHandle m_HierarchySystem = -1;
};

// Null before the reflection-probe class starts and after it is cleaned up.
ReflectionProbeAnchorManager* GetReflectionProbeAnchorManager();
// A render node's probe fields: the manager's answer, or the renderer's own bounds without one.
NodeProbeFields ComputeRenderNodeProbeFields(int32_t anchorInstanceID, const AABB& rendererBounds);
void CreateReflectionProbeAnchorManager();
void DestroyReflectionProbeAnchorManager();
