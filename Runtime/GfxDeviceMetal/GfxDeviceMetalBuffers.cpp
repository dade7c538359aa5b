// The Metal device's buffer operations over BufferMetal.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBufferUploads.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalDynamicVBOScratchMemory.h"

#include <cstring>

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    return QUARN_NEW_ARGS(BufferMetal, GetMemoryLabel(), desc);
}

void GfxDeviceMetal::SetBufferData(GfxBuffer* buffer, const void* data, size_t)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferMetal*>(buffer)->Allocate(data);
    if (data != nullptr)
        CountGfxBufferUpload(GetStats(), *buffer, buffer->GetSize());
    RegisterBuffer(buffer);
}

void GfxDeviceMetal::ReleaseBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnregisterBuffer(buffer);
    QUARN_DELETE(static_cast<BufferMetal*>(buffer), GetMemoryLabel());
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferMetal& target = *static_cast<BufferMetal*>(buffer);
    if (void* bytes = target.Map(target.GetDataOffset(), buffer->GetSize()))
    {
        memcpy(bytes, data, buffer->GetSize());
        target.Unmap(buffer->GetSize());
        CountGfxBufferUpload(GetStats(), *buffer, buffer->GetSize());
    }
}

// Null for a range outside the buffer: nothing is written past its block.
void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return nullptr;
    BufferMetal& target = *static_cast<BufferMetal*>(buffer);
    const uint32_t length = static_cast<uint32_t>(size != 0 ? size : buffer->GetSize() - offset);
    return target.Map(target.GetDataOffset() + static_cast<uint32_t>(offset), length);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferMetal*>(buffer)->Unmap(static_cast<uint32_t>(bytesWritten));
    CountGfxBufferUpload(GetStats(), *buffer, bytesWritten);
}

GfxBuffer* GfxDeviceMetal::CreateTransientBuffer(uint64_t, uint32_t target, DynamicVBOScratchMemory** scratch)
{
    GfxBufferDesc desc;
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    auto* buffer = QUARN_NEW_ARGS(BufferMetal, GetMemoryLabel(), desc);
    auto* memory = QUARN_NEW_ARGS(MetalDynamicVBOScratchMemory, GetMemoryLabel(), GetScratchBuffer(0));
    buffer->AdoptBlock(memory->GetBlock());
    if (scratch != nullptr)
        *scratch = memory;
    else
        QUARN_DELETE(memory, GetMemoryLabel());
    return buffer;
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}
