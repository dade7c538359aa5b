#pragma once
// ParticleSystemRenderer (class ID 199, renderer type 7): the renderer of a game object's particle
// system. It owns the drawing settings (render mode, sorting, size limits, alignment, pivot, flip,
// vertex streams, up to four meshes, mask interaction), derives from them the vertex layout, the
// usable meshes, the mesh bounds and the noise-stream flags, and fills the per-view job parameters the
// geometry job reads. Material slot 0 holds the particle material, slot 1 the trail material, so the
// material list the render nodes are queued from draws both. Main thread; the system's update
// job and the geometry jobs read the settings, and the render-node preparation jobs the view's render
// data and layout, while no transfer writes them.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer/ParticleRenderSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <limits>

class ComputeBuffer;
class Material;
class MeshRenderingData;
class ParticleSystem;
struct RendererTypeVisibilityView;

// The vertex channels the layout describes: position, normal, tangent, colour, texture coordinates
// 0-7, blend weights, blend indices. A format is the number of components (0: absent); colour's 4
// components are unsigned normalised bytes, all others floats.
struct ParticleVertexChannels
{
    static constexpr int kCount = 14;
    static constexpr int kPosition = 0, kNormal = 1, kTangent = 2, kColor = 3, kTexCoord0 = 4;
    uint8_t components[kCount] = {};
};

// One mesh of the instanced path: its draw buffers (sub-mesh 0 is drawn) and the instances that use it,
// whose records follow those of the meshes before it in the instance buffer. The renderer's record holds
// one reference on the buffers, every render node copying it one more.
struct ParticleMeshDrawRecord
{
    MeshRenderingData* mesh = nullptr;
    int32_t instanceCount = 0;
};

// The per-view record the job set-up and the geometry job fill and every render node copies.
struct ParticleRenderData
{
    int32_t vertexOffset = 0;
    int32_t indexStart = 0;
    int32_t particleCount = 0;
    int32_t meshCount = 0;
    ParticleMeshDrawRecord meshDraws[ParticleMeshTable::kMaxMeshes];
    int32_t meshVertexCount = 0;
    int32_t meshIndexCount = 0;
    int32_t indexFormat = 0; // 1: 32-bit indices
    Vector4f uvShiftData{0.0f, 1.0f, 1.0f, 1.0f};
    bool useMeshColors = false;
    bool instanced = false;
    int32_t vertexStride = 0;
    int32_t trailVertexCount = 0;
    int32_t trailByteOffset = 0;
    bool trailHasNormals = false;
    int32_t texture = 0; // the sprite sheet's device texture in sprite mode, else 0
    // Where this view's vertices are: the geometry job that writes them and the shared buffers.
    GeometryJobFence jobSlot = kNoGeometryJob;
    DynamicVBOChunk vertexBuffer;
    DynamicVBOChunk indexBuffer;
    // The trail job and its buffer (none until trails are written).
    GeometryJobFence trailJobSlot = kNoGeometryJob;
    // The instanced meshes' job, which writes the renderer's instance buffer (none without instancing).
    GeometryJobFence instanceJobSlot = kNoGeometryJob;
    uint32_t instanceBuffer = 0; // the instance buffer's compute buffer ID (0: none)
    DynamicVBOChunk trailBuffer;
};

class ParticleSystemRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    // Version 6. Renderer's fields, then "m_RenderMode", "m_SortMode" (UInt16), the eight floats
    // "m_MinParticleSize" to "m_ShadowBias", "m_RenderAlignment", "m_Pivot", "m_Flip", the four bools,
    // "m_VertexStreams" (UInt8 list), "m_Mesh" to "m_Mesh3", "m_MaskInteraction". Older versions are
    // converted after reading; a stored "m_TrailMaterial" ("PPtr<Material>", which data of an earlier
    // layout holds) that names a material moves into the trail slot.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // The source the renderer's warnings and errors name.
    static constexpr const char* kLogSource = "Modules/ParticleSystem/ParticleSystemRenderer";
    static constexpr float kDefaultLengthScale = 2.0f;
    static constexpr float kDefaultMaxParticleSize = 0.5f;
    static constexpr int kMaxMeshes = 4;
    static constexpr int32_t kTrailMaterialSlot = 1;
    static constexpr uint32_t kLayoutHashSeed = 0x8F37154Bu;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
    // Registers the type's transform-change job with the process's renderer update manager once it exists.
    static void RegisterUpdateCallbacks();

    void Reset() override;
    // At least two material slots; then the usable meshes and the mask property.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Minimum size at least 0, maximum at least the minimum, normal direction and flip in 0..1.
    void CheckConsistency() override;
    void PreDestroyCleanup() override;

    // Seen again: the system on the same game object catches up if culling suspended it.
    void RendererBecameVisible() override;
    // One node drawing this view's slice (none without particles); ParticleSystemRenderNodes.cpp.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // The same into any node from any cursor, probes computed when asked. On a job (onJob) a material
    // whose snapshot is not current defers the renderer to the main thread, which makes the snapshot.
    RenderNodePrepareResult PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor, uint32_t lodFade,
                                              bool computeProbes, bool onJob);
    // Renderer type 7's render-node functions over a run of visible particle renderers: the main
    // thread's, and the job's, which tests the materials first.
    static void PrepareRenderNodes(RenderNodeQueuePrepareJobContext& job);
    static void PrepareRenderNodesWithMaterialTest(RenderNodeQueuePrepareJobContext& job);
    // Whether a culling pass has ever reported this renderer seen: until one has, its cleared visible
    // bit says nothing about whether anybody sees it, and its system is not culled.
    bool IsVisibilityKnown() const { return m_VisibilityKnown; }

    // Material slot 1 (null while the renderer has fewer slots); setting it makes room for two slots and
    // leaves slot 0 as it is.
    PPtr<Material> GetTrailMaterial() const;
    void SetTrailMaterial(PPtr<Material> material);
    // Slot 0 changes the vertex layout (instancing depends on its shader).
    void SetParticleMaterial(PPtr<Material> material);

    // --- settings ---
    ParticleRenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(ParticleRenderMode mode);
    ParticleSortMode GetSortMode() const { return m_SortMode; }
    void SetSortMode(ParticleSortMode mode) { m_SortMode = mode; }
    float GetMinParticleSize() const { return m_MinParticleSize; }
    void SetMinParticleSize(float size) { m_MinParticleSize = size; }
    float GetMaxParticleSize() const { return m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }
    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }
    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }
    // Stretched billboards: stretch by particle velocity and by particle size.
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    float GetSortingFudge() const { return m_SortingFudge; }
    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }
    float GetNormalDirection() const { return m_NormalDirection; }
    void SetNormalDirection(float direction) { m_NormalDirection = direction; }
    float GetShadowBias() const { return m_ShadowBias; }
    void SetShadowBias(float bias) { m_ShadowBias = bias; }
    ParticleRenderAlignment GetRenderAlignment() const { return m_RenderAlignment; }
    void SetRenderAlignment(ParticleRenderAlignment alignment) { m_RenderAlignment = alignment; }
    // Pivot offset of each particle, in particle sizes.
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    const Vector3f& GetFlip() const { return m_Flip; }
    void SetFlip(const Vector3f& flip) { m_Flip = flip; }
    bool GetUseCustomVertexStreams() const { return m_UseCustomVertexStreams; }
    void SetUseCustomVertexStreams(bool use);
    bool GetEnableGPUInstancing() const { return m_EnableGPUInstancing; }
    void SetEnableGPUInstancing(bool enable);
    bool GetApplyActiveColorSpace() const { return m_ApplyActiveColorSpace; }
    void SetApplyActiveColorSpace(bool apply) { m_ApplyActiveColorSpace = apply; }
    bool GetAllowRoll() const { return m_AllowRoll; }
    void SetAllowRoll(bool allow) { m_AllowRoll = allow; }
    ParticleMaskInteraction GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(ParticleMaskInteraction interaction);
    // The user's stream list, ids followed by End (at most 46 entries; more are cut).
    const uint8_t* GetVertexStreams() const { return m_VertexStreams; }
    void SetVertexStreams(const uint8_t* streams, size_t count);
    PPtr<Mesh> GetMeshReference(int slot) const { return m_Meshes[slot]; }
    void SetMeshReference(int slot, PPtr<Mesh> mesh);

    // --- meshes ---
    // The usable meshes, their user links, converted index lists and the mesh bounds.
    void UpdateCachedMeshes();
    // A mesh being deleted: every usable slot that holds it is cleared and its link dropped.
    void ForgetMesh(const Object* mesh);
    // References that resolve to a live mesh (0 to 4).
    int GetMeshCount() const;
    // Usable mesh i (packed to the front), or null.
    Mesh* GetUsableMesh(int index) const { return m_UsableMeshes[index]; }
    const dynamic_array<uint32_t>& GetConvertedIndices(int index) const { return m_ConvertedIndices[index]; }
    // Union of the usable meshes' local bounds; empty (min +infinity, max -infinity) without meshes.
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    // Sets "_MaskInteractionEnabled" on the renderer's own property sheet.
    void UpdateMaskInteractionProperty();

    // --- vertex layout ---
    // The effective stream list, stride and texture-coordinate packing; kept until the hash is cleared
    // unless forced. Logs "Unexpected Particle System vertex stream (%d)" for ids past End.
    void UpdateVertexLayout(bool force, ParticleVertexChannels* channels = nullptr);
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    // The channels of the last layout computed (what the render nodes draw with).
    const ParticleVertexChannels& GetVertexChannels() const { return m_VertexChannels; }
    const uint8_t* GetEffectiveStreams() const { return m_EffectiveStreams; }
    uint16_t GetVertexStride() const { return m_VertexStride; }
    uint16_t GetExtraStride() const { return m_ExtraStride; }
    uint16_t GetUVStreamCount() const { return m_UVStreamCount; }
    // Whether the vertex streams carry the noise sum and the noise impulse, which the buffer then keeps.
    bool UsesNoiseSum() const { return m_UsesNoiseSum; }
    bool UsesNoiseImpulse() const { return m_UsesNoiseImpulse; }
    // Instanced mesh drawing: allowed, the device instances and has compute buffers (for the instance
    // buffer), and slot 0's shader has a pass for it.
    bool UsesMeshInstancing() const;

    // The local and world bounds from the system's bounds (a point at the transform without a system),
    // and the transform's matrix for this frame.
    void UpdateBoundsFromSystem(int32_t frame);

    // --- per view ---
    // The job's render parameters and settings copy for this view (main thread, before scheduling).
    void SetupJobParameters(ParticleSystem& system, const RendererTypeVisibilityView& view,
                            const ParticleSystemParticles& particles, ParticleGeometryJobData& job, bool shadowPass);
    // Mesh mode's mesh table: one shared-data reference per usable mesh (released with the table), the
    // index format and the vertex and index totals the job may write (the particles in index order
    // until the index format's vertex limit, with a warning when some are left out); false when the
    // meshes need 32-bit indices the device lacks.
    bool PrepareMeshJobData(ParticleGeometryJobData& job);
    // The instanced path: instances per mesh, the record stride and the custom bytes after the transform
    // and the colour, the instance buffer (kept while it holds the particles at this stride, else
    // replaced after a CPU fence by one of the count rounded up to 32 elements), the mesh-colour flag
    // and the UV shift data.
    void PrepareMeshInstancing(ParticleGeometryJobData& job);
    const ComputeBuffer* GetInstanceBuffer() const { return m_InstanceBuffer; }
    // Drops the render data's references on the instanced meshes' draw buffers (each view starts
    // without them).
    void ReleaseMeshDraws();
    ParticleRenderData& GetRenderData() { return m_RenderData; }
    const ParticleRenderData& GetRenderData() const { return m_RenderData; }

protected:
    ~ParticleSystemRenderer() override;

private:
    void ResetSettings();
    void UnlinkMeshUsers();
    void CountMeshVertices(ParticleGeometryJobData& job, bool device32) const;
    void ReleaseInstanceBuffer();

    ParticleRenderMode m_RenderMode = ParticleRenderMode::Billboard;
    ParticleSortMode m_SortMode = ParticleSortMode::None;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = kDefaultMaxParticleSize;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = kDefaultLengthScale;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    float m_ShadowBias = 0.0f;
    ParticleRenderAlignment m_RenderAlignment = ParticleRenderAlignment::View;
    Vector3f m_Pivot{0.0f, 0.0f, 0.0f};
    Vector3f m_Flip{0.0f, 0.0f, 0.0f};
    bool m_UseCustomVertexStreams = false;
    bool m_EnableGPUInstancing = true;
    bool m_ApplyActiveColorSpace = true;
    bool m_AllowRoll = true;
    uint8_t m_VertexStreams[kParticleStreamListBytes] = {0, 1, 3, 4, kParticleStreamEnd};
    PPtr<Mesh> m_Meshes[kMaxMeshes];
    ParticleMaskInteraction m_MaskInteraction = ParticleMaskInteraction::None;

    uint8_t m_EffectiveStreams[kParticleStreamListBytes] = {};
    uint32_t m_LayoutHash = 0;
    uint16_t m_VertexStride = 0;
    uint16_t m_ExtraStride = 0;
    uint16_t m_UVStreamCount = 0;
    ParticleVertexChannels m_VertexChannels;
    bool m_UsesNoiseSum = false;
    bool m_UsesNoiseImpulse = false;
    Mesh* m_UsableMeshes[kMaxMeshes] = {nullptr, nullptr, nullptr, nullptr};
    MeshUserNode m_MeshUsers[kMaxMeshes];
    dynamic_array<uint32_t> m_ConvertedIndices[kMaxMeshes]{dynamic_array<uint32_t>(kMemRenderer),
                                                          dynamic_array<uint32_t>(kMemRenderer),
                                                          dynamic_array<uint32_t>(kMemRenderer),
                                                          dynamic_array<uint32_t>(kMemRenderer)};
    Vector3f m_MeshBoundsMin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::infinity()};
    Vector3f m_MeshBoundsMax{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    ParticleRenderData m_RenderData;
    bool m_VisibilityKnown = false;
    ComputeBuffer* m_InstanceBuffer = nullptr;
};
