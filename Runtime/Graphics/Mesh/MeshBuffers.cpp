/*
 * Creates, rewrites and frees device buffers for a mesh's index and vertex streams, and for bone
 * influences and blend shapes held in slots the caller passes in. A null slot means no buffer: the
 * slot getters create on null and the releases put null back. Index and vertex updates share one
 * routine that picks between rewriting and replacing.
 */
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

GfxBuffer* CreateFilledVertexBuffer(GfxDevice& device, const void* data, size_t size, uint32_t stride)
{
    // The description holds a 32-bit size, so without the upper limit 0x100000010 bytes would be
    // cut to a 16-byte buffer.
    if (data == nullptr || size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeImmutable;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.SetBufferData(buffer, data, size);
    return buffer;
}

GfxBuffer* GetBoneInfluenceBuffer(GfxDevice& device, GfxBuffer* (&slots)[4], SharedMeshData& data,
                                  int32_t bonesPerVertex)
{
    // Every count other than 1, 2 and 4 lands on slot 3, so the next test turns away all but 255:
    // 3 bones gives null.
    const int32_t slot = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : 3;
    if (slot == 3 && bonesPerVertex != 255)
        return nullptr;
    if (slots[slot] != nullptr)
        return slots[slot];
    size_t size = 0;
    const void* weights = data.GetBoneWeights(bonesPerVertex, size);
    constexpr uint32_t kStrides[4] = {4, 16, 32, 4};
    // A failure leaves the slot null, so the next call tries again; a filled slot is returned
    // without reading the weights, until it is released.
    slots[slot] = CreateFilledVertexBuffer(device, weights, size, kStrides[slot]);
    return slots[slot];
}

void ReleaseBoneInfluenceBuffers(GfxDevice& device, GfxBuffer* (&slots)[4])
{
    for (GfxBuffer*& buffer : slots)
    {
        if (buffer != nullptr)
            device.ReleaseBuffer(buffer);
        buffer = nullptr;
    }
}

GfxBuffer* GetBlendShapeBuffer(GfxDevice& device, GfxBuffer*& slot, const BlendShapeVertex* vertices, size_t count)
{
    // A held buffer is returned whatever the vertices and count now are, so changed shapes show
    // only after a release.
    if (slot == nullptr)
        slot = CreateFilledVertexBuffer(device, vertices, count * sizeof(BlendShapeVertex), sizeof(BlendShapeVertex));
    return slot;
}

void ReleaseBlendShapeBuffer(GfxDevice& device, GfxBuffer*& slot)
{
    if (slot != nullptr)
        device.ReleaseBuffer(slot);
    slot = nullptr;
}

void MeshBuffers::Update(GfxDevice& device, GfxBuffer*& slot, const GfxBufferDesc& desc, const void* data, size_t size,
                         const char* name)
{
    // UpdateBuffer is given no size, so it relies on the descriptions being equal.
    if (slot != nullptr && slot->GetDesc() == desc && desc.mode != kGfxBufferModeImmutable)
    {
        device.UpdateBuffer(slot, data);
        return;
    }
    // The old buffer goes first: if creation then fails, the slot is null and the old contents are
    // lost.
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

// The class has no destructor, so its owner must call this before dropping it.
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
    // The sum covers the later streams; the pointer tests catch an index or first vertex buffer of
    // size zero.
    return GetMemorySize() == 0 && m_IndexBuffer == nullptr && m_VertexBuffers[0] == nullptr;
}

void MeshBuffers::Adopt(GfxDevice& device, GfxBuffer* indexBuffer, GfxBuffer* const (&vertexBuffers)[kVertexStreamCount])
{
    // Buffers passed in must not be ones already held, or they would be stored after their
    // release.
    ReleaseAll(device);
    m_IndexBuffer = indexBuffer;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
        m_VertexBuffers[s] = vertexBuffers[s];
}

void MeshBuffers::Forget()
{
    m_IndexBuffer = nullptr;
    for (GfxBuffer*& buffer : m_VertexBuffers)
        buffer = nullptr;
}
