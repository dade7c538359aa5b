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

    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
    GfxBuffer* GetVertexBuffer(int32_t stream) const { return m_VertexBuffers[stream]; }
    bool IsEmpty() const;

private:
    static void Update(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data, size_t size,
                       const char* name);

    GfxBuffer* m_IndexBuffer = nullptr;
    GfxBuffer* m_VertexBuffers[kVertexStreamCount] = {};
};
