#pragma once
// A mesh's device buffers: one index buffer and one vertex buffer per stream. A buffer whose
// description is unchanged and whose mode allows updates is rewritten in place; any other change
// releases it and makes a new one, named after the mesh.
//
// Threads: main thread, through the main-thread device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct SharedMeshData;
struct BlendShapeVertex;

// An immutable vertex buffer of the bytes; null for no data, more than 4 GB, or when the device
// cannot make it.
GfxBuffer* CreateFilledVertexBuffer(GfxDevice& device, const void* data, size_t size, uint32_t stride);
// The bone-influence device buffer of one influence form (1, 2 or 4 bones per vertex, or 255 for the
// variable form: slots 0 to 3), made from the geometry once and kept in its slot; null when the
// geometry has no influences of that form.
GfxBuffer* GetBoneInfluenceBuffer(GfxDevice& device, GfxBuffer* (&slots)[4], SharedMeshData& data,
                                  int32_t bonesPerVertex);
void ReleaseBoneInfluenceBuffers(GfxDevice& device, GfxBuffer* (&slots)[4]);
// The blend-shape vertices (40 bytes each) in a device buffer, made once; null without any.
GfxBuffer* GetBlendShapeBuffer(GfxDevice& device, GfxBuffer*& slot, const BlendShapeVertex* vertices, size_t count);
void ReleaseBlendShapeBuffer(GfxDevice& device, GfxBuffer*& slot);

class MeshBuffers
{
public:
    MeshBuffers() = default;
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, size_t size,
                           const char* name);
    void UpdateVertexBuffer(GfxDevice& device, int32_t stream, const GfxBufferDesc& desc, const void* data, size_t size,
                            const char* name);
    void ReleaseIndexBuffer(GfxDevice& device);
    void ReleaseVertexBuffer(GfxDevice& device, int32_t stream);
    void ReleaseAll(GfxDevice& device);
    size_t GetMemorySize() const;
    // Drops the handles without releasing them (their device is gone).
    void Forget();
    // Takes buffers made and filled elsewhere (the asynchronous upload), releasing those it held.
    void Adopt(GfxDevice& device, GfxBuffer* indexBuffer, GfxBuffer* const (&vertexBuffers)[kVertexStreamCount]);

    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    GfxBuffer* GetVertexBuffer(int32_t stream) const { return m_VertexBuffers[stream]; }
    bool IsEmpty() const;

private:
    static void Update(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data, size_t size,
                       const char* name);

    GfxBuffer* m_IndexBuffer = nullptr;
    GfxBuffer* m_VertexBuffers[kVertexStreamCount] = {};
};
