#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"

void MeshBuffers::Update(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data, size_t size,
                         const char* name)
{
    if (slot != nullptr && slot->GetDesc() == desc && desc.mode != kGfxBufferModeImmutable)
    {
        device.UpdateBuffer(slot, data);
        return;
    }
    if (slot != nullptr)
        device.ReleaseBuffer(slot);
    slot = device.CreateBuffer(desc);
    if (slot == nullptr)
        return;
    device.SetBufferData(slot, data, size);
    device.SetBufferName(slot, name);
}

void MeshBuffers::UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, size_t size,
                                    const char* name)
{
    Update(device, m_IndexBuffer, desc, data, size, name);
}

void MeshBuffers::UpdateVertexBuffer(GfxDevice& device, int32_t stream, const GfxBufferDesc& desc, const void* data,
                                     size_t size, const char* name)
{
    Update(device, m_VertexBuffers[stream], desc, data, size, name);
}

void MeshBuffers::ReleaseIndexBuffer(GfxDevice& device)
{
    if (m_IndexBuffer != nullptr)
        device.ReleaseBuffer(m_IndexBuffer);
    m_IndexBuffer = nullptr;
}

void MeshBuffers::ReleaseVertexBuffer(GfxDevice& device, int32_t stream)
{
    if (m_VertexBuffers[stream] != nullptr)
        device.ReleaseBuffer(m_VertexBuffers[stream]);
    m_VertexBuffers[stream] = nullptr;
}

void MeshBuffers::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
        ReleaseVertexBuffer(device, s);
}

size_t MeshBuffers::GetMemorySize() const
{
    size_t size = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (GfxBuffer* buffer : m_VertexBuffers)
        size += buffer != nullptr ? buffer->GetSize() : 0;
    return size;
}

bool MeshBuffers::IsEmpty() const
{
    return GetMemorySize() == 0 && m_IndexBuffer == nullptr && m_VertexBuffers[0] == nullptr;
}

void MeshBuffers::Forget()
{
    m_IndexBuffer = nullptr;
    for (GfxBuffer*& buffer : m_VertexBuffers)
        buffer = nullptr;
}
