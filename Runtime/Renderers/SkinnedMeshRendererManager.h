#pragma once
// The one keeper of every skinned mesh renderer in the renderer scene. For each it prepares, once, the
// transforms its bones occupy in their hierarchy ordered parents first, so bone matrices come from one
// forward pass over the hierarchy's local values; with that it updates the renderers' world matrices and
// bounds each frame in jobs grouped by hierarchy (also those whose own transform did not move), gives
// the skinning its bone and skin matrices, and collects the renderers to skin. A renderer that cannot
// be prepared (bones in two hierarchies, bounds without bone boxes) stays dirty and takes the
// renderer's own slower path. Threads: main thread; the update jobs read prepared data and hierarchies.
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/HandleManager.h"

#include <cstdint>

class SkinnedMeshRenderer;

struct SkinnedMeshPreparedData
{
    bool rigid = false;            // the world matrix leaves out the root's scale
    bool severalBonesPerVertex = false;
    bool anyBoneFound = false;
    bool useBoneBounds = false;    // bounds from the per-bone boxes (updated off screen)
    int32_t rootKey = 0;           // instance ID of the game object watched for root changes
    TransformAccess rendererTransform;
    TransformHierarchy* hierarchy = nullptr;
    int32_t rootNode = 0;          // node of the root bone (or of the renderer's own transform)
    // Node 0 is the frame above the hierarchy's root; every node's parent precedes it.
    dynamic_array<int32_t> nodeParents{kMemRenderer};
    dynamic_array<int32_t> nodeTransforms{kMemRenderer};
    dynamic_array<int32_t> boneNodes{kMemRenderer}; // 0 for a missing bone
    dynamic_array<int32_t> boundsBones{kMemRenderer};
    dynamic_array<AABB> boundsBoxes{kMemRenderer};
    AABB localBox;
};

class SkinnedMeshRendererManager
{
public:
    static constexpr int32_t kRootBuckets = 1024;
    static constexpr int32_t kMaxUpdateJobs = 16;

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    // Made by the skinned mesh renderer's class initialisation, with its two hierarchy-change systems.
    static void InitializeClass();
    static void CleanupClass();

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    // Sets the dirty bit and drops the prepared data; nothing for an unregistered renderer.
    void MarkDirty(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    void UpdateLocalBox(SkinnedMeshRenderer& renderer, const AABB& box);

    // Prepares every dirty renderer that can be; false for one that stays dirty.
    bool PrepareRenderer(int32_t index);
    void PrepareDirtyRenderers();
    bool IsDirty(const SkinnedMeshRenderer& renderer) const;
    const SkinnedMeshPreparedData* GetPreparedData(const SkinnedMeshRenderer& renderer) const;
    // Whether the root system follows the transform of the game object with that instance ID.
    bool IsRootWatched(int32_t rootKey) const;

    // Bone world matrices (identity for a missing bone); false when fewer bones are described.
    bool CalculateBoneMatrices(const SkinnedMeshRenderer& renderer, Matrix4x4f* out, int32_t count) const;
    // base x bone world matrix x bind pose for each bone (base alone for a missing bone's).
    bool CalculateSkinMatrices(const SkinnedMeshRenderer& renderer, const Matrix4x4f& base,
                               const Matrix4x4f* bindPoses, Matrix4x4f* out, int32_t count) const;

    // The frame's update of the renderers to keep current (root bone, visible or off screen): prepared
    // ones in jobs of whole hierarchies (at most kMaxUpdateJobs), the dirty ones on the main thread.
    // Returns the jobs scheduled.
    int32_t UpdateRenderers(int32_t frame);
    // The visible or off-screen renderers without cloth, in index order, handed to the skinning batch
    // (and copied into out when given); the clamp range follows the legacy setting first.
    int32_t CollectRenderersToSkin(bool withoutCloth, dynamic_array<SkinnedMeshRenderer*>* out);

    void SetLegacyBlendShapeClamp(bool on);
    float GetBlendShapeWeightMin() const { return m_WeightRange[0]; }
    float GetBlendShapeWeightMax() const { return m_WeightRange[1]; }
    int32_t GetRendererCount() const;

    // Transform information from prepared data (any thread, one renderer per caller).
    void UpdateRendererTransformInfo(int32_t index, int32_t frame);

private:
    struct Entry
    {
        SkinnedMeshRenderer* renderer = nullptr;
        SkinnedMeshPreparedData* prepared = nullptr;
        int32_t rootLink = -1;
        bool dirty = true;
        bool visible = false;
        bool offscreen = false;
    };
    static void OnRendererHierarchyChanged(const TransformAccess* transforms, size_t count);
    static void OnRootHierarchyChanged(const TransformAccess* transforms, size_t count);
    static uint32_t RootBucket(int32_t key);
    bool IsAlwaysUpdated(int32_t index) const;
    void InstallPreparedData(int32_t index, SkinnedMeshPreparedData* data);
    void DropPreparedData(int32_t index);
    void SetRootInterest(int32_t rootKey, bool interested);
    // Node matrices of the record: node 0 = base, each further node = parent x local TRS.
    static void ComputeNodeMatrices(const SkinnedMeshPreparedData& data, const Matrix4x4f& base, Matrix4x4f* out);

    HandleManager m_Indices;
    dynamic_array<Entry> m_Entries{kMemRenderer};
    int32_t m_RootBuckets[kRootBuckets];
    float m_WeightRange[2] = {0.0f, 1.0f};
    TransformHierarchySystemHandle m_RendererSystem = -1;
    TransformHierarchySystemHandle m_RootSystem = -1;
};

// The process's manager; null outside class initialisation and clean-up.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManagerPtr();
