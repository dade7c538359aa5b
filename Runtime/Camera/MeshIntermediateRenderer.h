#pragma once
// The intermediate renderer of an immediate mesh draw: one sub-mesh of a mesh with a matrix, a
// material and optional per-draw properties, for one frame. It is a callback user of the mesh, so a
// mesh destroyed first clears its pointer and the renderer then makes no node. Blocks come from the
// fixed-size pool "MeshIntermediateRenderer", made with the camera statics (two further pools for
// the procedural draws are made and destroyed with it and unused here).
// Threads: main thread.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstddef>
#include <cstdint>

class Camera;
class Material;
class MemoryPool;

class MeshIntermediateRenderer final : public IntermediateRenderer, public MeshCallbackUser
{
public:
    // Made and registered in the scene-wide list (camera ID 0) or in the camera's list. A sub-mesh
    // index outside the mesh becomes 0; without a mesh the bounds are the invalid ones. Null when no
    // pool exists (error) or when the list refused it (the renderer is gone).
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, Mesh* mesh, int32_t materialInstanceID,
                                            int32_t layer, ShadowCastingMode shadowCasting, bool receiveShadows,
                                            int32_t subMeshIndex, int32_t cameraInstanceID);

    // Usage (0..7) into flag bits 15..17; usage 2 keeps the proxy volume's ID; an anchor turns the
    // reflection-probe bits on and keeps its ID.
    void SetLightProbeUsage(int32_t usage, int32_t proxyVolumeInstanceID, int32_t probeAnchorInstanceID);

    // No node without a mesh; otherwise the common steps, the probes when asked for, and the mesh's
    // draw data with the mesh callbacks.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;

    void OnMeshDeleted(Mesh& mesh) override;
    void OnMeshBoundsChanged(Mesh& mesh) override {}

    Mesh* GetMesh() const { return m_Mesh; }
    int32_t GetSubMeshIndex() const { return GetDataBlock().staticBatchFirstSubMesh; }
    int32_t GetProbeAnchorInstanceID() const { return m_ProbeAnchorInstanceID; }
    int32_t GetLightProbeProxyVolumeInstanceID() const { return m_LightProbeProxyVolumeInstanceID; }

    // The block goes back to the pool.
    static void operator delete(void* block);

private:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;
    void SetMesh(Mesh* mesh);

    Mesh* m_Mesh = nullptr;
    int32_t m_ProbeAnchorInstanceID = 0;
    int32_t m_LightProbeProxyVolumeInstanceID = 0;
};

// The immediate draw of a mesh (the graphics script interface calls it): camera and material may be
// null (every camera, the default material), the property block too.
MeshIntermediateRenderer* DrawMeshImmediate(Mesh* mesh, int32_t subMeshIndex, const Matrix4x4f& matrix,
                                            Material* material, int32_t layer, Camera* camera,
                                            ShaderPropertySheet* propertyBlock, ShadowCastingMode shadowCasting,
                                            bool receiveShadows, int32_t probeAnchorInstanceID, int32_t lightProbeUsage,
                                            int32_t proxyVolumeInstanceID);

// The three pools, at camera start-up and shut-down; every intermediate list is cleared before
// the pools go. Main thread.
void CreateIntermediateRendererPools();
void DestroyIntermediateRendererPools();
MemoryPool* GetMeshIntermediateRendererPool();
