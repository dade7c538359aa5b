#pragma once
// SkinnedMeshRenderer (class ID 137, renderer type 2): draws its mesh deformed by bone transforms and
// blend-shape weights. Each time it is drawn after becoming due it skins on the CPU (a geometry job
// writing its own vertex buffer, which then replaces the mesh's first stream); its bounds come from the
// mesh's bone boxes in the root bone's frame. GPU skinning is not offered by any device here. A renderer
// without bone transforms takes its skin matrices from the nearest animator at or above it that
// drives its skeleton without transforms, through the animation module's skin-matrix hook.
// Threads: main thread; the skinning job runs on a job worker through its own geometry reference.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class Transform;
struct SkinJobData;

class SkinnedMeshRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer)
    // Renderer's fields, then "m_Quality", "m_UpdateWhenOffscreen", "m_SkinnedMotionVectors", "m_Mesh",
    // "m_Bones", "m_BlendShapeWeights", "m_RootBone", "m_AABB" and "m_DirtyAABB" (version 2; the
    // older "m_LodMesh" is read as "m_Mesh").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    Mesh* GetMesh() const { return m_Mesh.Resolve(); }
    void SetMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Resolves m_Mesh, moving the mesh-user link, and unbinds from any animator.
    void UpdateCachedMesh();
    void OnMeshDeleted();

    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const PPtr<Transform>* bones, size_t count);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(Transform* root);
    // The root bone when it names a live transform, else the render transform.
    Transform* GetActualRootBone() const;

    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    // 1, 2, 4 or 255 from m_Quality; with the cap, no more than the quality level's "skinWeights"
    // allows (0 there for a value below 1); never more than the mesh has (0 without a mesh).
    int32_t GetBonesPerVertex(bool capByQuality = true) const;

    // The weight, or 0 past the stored weights or the mesh's channels.
    float GetBlendShapeWeight(int32_t index) const;
    // Valid below the mesh's channel count (the weights grow to it, new ones 0); another index logs
    // "Array index (%d) is out of bounds (size=%d)" and changes nothing.
    void SetBlendShapeWeight(int32_t index, float value);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    int32_t GetValidBlendShapeWeightCount() const;
    // No device here skins on the GPU.
    bool CanSkinOnGPU() const { return false; }

    // Bones without transforms are driven by an animator's skeleton through the animation module: the
    // mesh's bone and root bone names are mapped to its skeleton nodes. With no module (or hook), no
    // animator or bones the skeleton lacks, nothing binds and the renderer stays unbound.
    bool BindToAnimator();
    void UnbindFromAnimator();
    bool IsBoundToAnimator() const { return m_BoundAnimatorID != 0; }

    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool on) { m_SkinnedMotionVectors = on; }
    const AABB& GetLocalAABBSetting() const { return m_AABB; }
    void SetLocalAABBSetting(const AABB& bounds);
    bool IsAABBDirty() const { return m_DirtyAABB; }

    // Skin matrices: root world-to-local x bone local-to-world x bind pose, one per bind pose; false
    // (nothing written) when the bones do not cover the bind poses or one is missing.
    bool CalculateSkinMatrices(Matrix4x4f* destination, int32_t count) const;
    // A record for this renderer's mesh, or null (nothing to skin, or "Bone weights do not match bones."
    // logged). With allocateOutput the CPU array m_SkinnedVertices is the destination.
    SkinJobData* PrepareSkinJob(bool allocateOutput);
    // The skin matrices relative to the given world-to-local matrix and the weights, with no vertex
    // streams: for callers that sample the skinned shape themselves.
    SkinJobData* PrepareSkinJobImmediate(const Matrix4x4f& worldToLocal);
    // Skins now into the skinned vertex buffer through a geometry job; false when nothing was issued.
    bool UpdateSkinning();
    // The frame's batch: for rendering, every renderer that can be prepared is skinned by geometry jobs
    // (the others are left out); the pass for cloth has no renderers here, since no cloth exists.
    // Returns the renderers given work.
    static int32_t UpdateSkinningBatch(bool forRendering, SkinnedMeshRenderer* const* renderers, int32_t count);
    // The world matrix (the root bone's), the local and world bounds (computed once from the bone boxes
    // unless updated off screen), applied to the data block.
    void UpdateTransformInfoAndBounds(int32_t frame);

    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;

    GfxBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    const dynamic_array<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }
    bool IsSkinningDue() const { return m_SkinningDue; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

protected:
    ~SkinnedMeshRenderer() override;
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;

private:
    friend void ScheduleSkinGeometryJobs(GfxDevice& device, SkinJobData* const* records,
                                         SkinnedMeshRenderer* const* renderers, int32_t count);
    void Relink(Mesh* from, Mesh* to);
    // Skin matrices from the bound animator's skeleton (binding first when unbound or its animator
    // went); false when nothing binds.
    bool CalculateAnimatorSkinMatrices(Matrix4x4f* destination, int32_t count) const;
    // Bone local-to-world matrices, false when a bone is missing or the count is short of count.
    bool GetBoneMatrices(Matrix4x4f* out, int32_t count) const;
    // The union of the mesh's bone boxes transformed by base x bone matrix; false when it cannot be made.
    bool ComputeBoneBounds(const Matrix4x4f& base, AABB& out) const;
    // The skinned vertex buffer for CPU writing of the mesh's skin stream; false without one.
    bool UpdateSkinnedVertexBuffer(GfxDevice& device, uint32_t size, uint32_t stride);
    void ReleaseBuffers();
    void WaitForGeometryJob();

    JobFence m_SkinMatrixFence;
    GeometryJobFence m_GeometryJobFence = kNoGeometryJob;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones{kMemRenderer};
    PPtr<Transform> m_RootBone;
    dynamic_array<int16_t> m_SkeletonIndices{kMemRenderer};
    int32_t m_RootSkeletonIndex = 0;
    int32_t m_BoundAnimatorID = 0; // instance ID: the animator may go before the renderer
    dynamic_array<float> m_BlendShapeWeights{kMemRenderer};
    AABB m_AABB{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    bool m_DirtyAABB = true;
    bool m_SkinningDue = true;
    GfxBuffer* m_SkinnedVertexBuffer = nullptr;
    GfxDevice* m_BufferDevice = nullptr; // the device the skinned vertex buffer belongs to
    dynamic_array<uint8_t> m_SkinnedVertices{kMemRenderer};
    MeshUserNode m_MeshUserNode;
    int32_t m_ManagerIndex = -1;
};

// The mesh's skin stream when it can be skinned: stream 0 holding exactly float positions, then float
// normals and four-float tangents when present. False for any other placement or format.
struct SkinStreamInfo
{
    const uint8_t* first = nullptr;
    uint32_t stride = 0;
    bool normals = false;
    bool tangents = false;
};
bool GetSkinStream(const SharedMeshData& data, SkinStreamInfo& out);
// Hands the records to geometry jobs writing each renderer's skinned vertex buffer.
void ScheduleSkinGeometryJobs(GfxDevice& device, SkinJobData* const* records, SkinnedMeshRenderer* const* renderers,
                              int32_t count);
