#pragma once
// Projector (class ID 119): throws its material onto the renderers inside its frustum, like a slide
// projector. While enabled it sits in the render manager's projector map under its draw queue; when
// a camera's render nodes are prepared, each projector in queue order may append one callback node
// listing the camera's nodes its frustum hits, which the forward loop draws at that queue: each hit
// node once more per pass of the projector's material, with three matrices mapping the node's vertices
// into the projector's texture space and depth range.
//
// Threads: main thread; DrawNodes runs where the render loop draws, reading only the node's side data.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

class Material;
class RenderNodeQueue;
class SharedMaterialData;
struct ShaderPassContext;

// The queue a projector whose material has none of its own (or the opaque queue) draws at: after the
// opaque geometry it lands on.
constexpr int32_t kProjectorDefaultQueue = 2501;

// What a projector's node carries for drawing, in the queue's side-data pages. The forward loop reads
// the leading extra-node record; the rest is the projector's.
struct ProjectorNodeData
{
    ForwardExtraNode extra;
    SharedMaterialData* materialData = nullptr; // one reference held
    Matrix4x4f worldToTexture;    // M0
    Matrix4x4f worldToDistance;   // M1
    Matrix4x4f worldToDepthRange; // M2
    Matrix4x4f worldToClip;       // M3, culling only
    Material* material = nullptr;
    int32_t subShaderIndex = 0;
    int32_t passCount = 0;
    uint32_t hitCount = 0;
    const uint32_t* hitNodes = nullptr;
};

// The projector's four matrices for a transform (world rotation and position only) and projection.
struct ProjectorMatrices
{
    Matrix4x4f worldToTexture;
    Matrix4x4f worldToDistance;
    Matrix4x4f worldToDepthRange;
    Matrix4x4f worldToClip;
};
ProjectorMatrices ComputeProjectorMatrices(const Matrix4x4f& worldToLocal, const Matrix4x4f& projection,
                                           float nearPlane, float farPlane);

class Projector final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Projector, Behaviour)
    // Version 2: "m_NearClipPlane", "m_FarClipPlane", "m_FieldOfView", "m_AspectRatio", "m_Orthographic"
    // (aligned), "m_OrthographicSize", "m_Material", "m_IgnoreLayers" (BitField). Older data named the
    // orthographic fields "m_IsOrthoGraphic" and "m_OrthoGraphicSize".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 2;

    Projector(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    // Keeps the volume non-degenerate: a gap of at least 0.01 between the planes, a perspective near
    // plane of at least 0.01, and no field of view, aspect or size of magnitude below 1e-8.
    void CheckConsistency() override;

    float GetNear() const { return m_NearClipPlane; }
    void SetNear(float value) { m_NearClipPlane = value; }
    float GetFar() const { return m_FarClipPlane; }
    void SetFar(float value) { m_FarClipPlane = value; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    Material* GetMaterial() const;
    // Takes effect for the draw queue at the next enable.
    void SetMaterial(Material* material);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }

    // The queue the projector registers under: its material's, except that no material or the opaque
    // queue gives kProjectorDefaultQueue.
    int32_t GetDrawQueue() const;
    Matrix4x4f GetProjectionMatrix() const;
    // From the transform's world rotation and position: its scale has no effect.
    ProjectorMatrices GetMatrices() const;

    // Appends the projector's node at nodeIndex of the queue (sized to hold it) and returns true, or
    // returns false and leaves the node untouched: no material; a current camera whose culling mask
    // lacks the projector's layer or whose scenes are not the projector's; a replacement-shader render;
    // no node of the preparation hit. Main thread.
    bool PrepareRenderNode(int32_t queueKey, uint32_t nodeIndex, RenderNodeQueue& queue, bool replacementRender);
    // The node's draw callback: every hit node once per pass of the material's first sub-shader,
    // skipping sub-meshes whose shader says "IGNOREPROJECTOR".
    static void DrawNodes(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext);
    // The node's clean-up callback: drops its reference to the material snapshot.
    static void ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex);

protected:
    ~Projector() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    PPtr<Material> m_Material;
    // Neither construction nor Reset sets it; a projector made in code ignores no layer.
    uint32_t m_IgnoreLayers = 0;
};

// Appends the node of every projector of the render manager, in queue order, after the prepared
// nodes; sets the queue's projector node count. Main thread, at the end of a preparation.
void AppendProjectorNodes(RenderNodeQueue& queue, bool replacementRender);
