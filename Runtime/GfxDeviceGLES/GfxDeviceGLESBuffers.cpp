// The GLES device's buffer operations: creation, whole and partial writes (mapped where the level
// maps ranges, else through the buffer's CPU copy), release, and the upload statistics.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBufferUploads.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

namespace GfxDeviceGLESBuffersCpp
{
// Buffer modes a mapped write accepts: the dynamic one, the streamed one and the per-frame one.
constexpr uint32_t kModeDynamic = kGfxBufferModeDynamic;
constexpr uint32_t kModeStream = kGfxBufferModeStream;
constexpr uint32_t kModeFrame = 4;
constexpr uint32_t kAccessReplaceRange =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
constexpr uint32_t kAccessAppend = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
} // namespace GfxDeviceGLESBuffersCpp

void GfxDeviceGLES::CountBufferUpload(const GfxBuffer& buffer, size_t bytes)
{
    CountGfxBufferUpload(GetStats(), buffer, bytes);
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = QUARN_NEW_ARGS(BufferGLES, GetMemoryLabel(), desc, GetGraphicsCaps().m_HasComputeShaders);
    Mutex::AutoLock lock(m_BuffersMutex);
    m_Buffers.push_back(buffer);
    return buffer;
}

void GfxDeviceGLES::SetBufferData(GfxBuffer* buffer, const void* data, size_t)
{
    if (buffer == nullptr)
        return;
    RegisterBuffer(buffer);
    static_cast<BufferGLES*>(buffer)->Initialize(data);
    RegisterComputeBuffer(*static_cast<BufferGLES*>(buffer));
    if (data != nullptr)
        CountBufferUpload(*buffer, buffer->GetSize());
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (buffer == nullptr)
        return;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    target.EnsureDataBuffer(target.DataBufferSlot(), target.GetSize(), target.GetUsage());
    if (data != nullptr)
    {
        target.GetDataBuffer()->Upload(0, target.GetSize(), data);
        CountBufferUpload(*buffer, buffer->GetSize());
    }
    RegisterBuffer(buffer);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    using namespace GfxDeviceGLESBuffersCpp;
    if (buffer == nullptr)
        return nullptr;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    const size_t capacity = target.GetSize();
    QUARN_FAIL_RETURN_IF(offset > capacity || size > capacity - offset, nullptr,
                         "Illegal offset/size in BeginBufferWrite()");
    const size_t length = size != 0 ? size : capacity - offset;
    if (!m_Api.GetCaps().hasMapBufferRange)
    {
        dynamic_array<uint8_t>& copy = target.GetCPUCopy();
        if (copy.size() < capacity)
            copy.resize(capacity, 0);
        target.SetMapped(false, offset);
        return copy.data() + offset;
    }
    uint32_t access = 0;
    switch (buffer->GetDesc().mode)
    {
    case kModeDynamic:
        target.EnsureDataBufferAroundWrite(offset, length);
        access = kAccessReplaceRange;
        break;
    case kModeFrame:
        target.EnsureDataBuffer(target.DataBufferSlot(), capacity, target.GetUsage());
        access = kAccessAppend;
        break;
    case kModeStream:
        if (offset == 0 || target.GetDataBuffer() == nullptr)
            target.EnsureDataBuffer(target.DataBufferSlot(), capacity, target.GetUsage());
        access = kAccessAppend;
        break;
    default:
        return nullptr;
    }
    void* bytes = target.GetDataBuffer()->Map(offset, length, access);
    target.SetMapped(bytes != nullptr, offset);
    return bytes;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    if (target.IsMapped())
    {
        DataBufferGLES* data = target.GetDataBuffer();
        if (bytesWritten != 0)
            data->FlushMapped(0, bytesWritten);
        data->Unmap();
        target.SetMapped(false, 0);
    }
    else
    {
        dynamic_array<uint8_t>& copy = target.GetCPUCopy();
        const size_t offset = static_cast<size_t>(target.GetWriteOffset());
        if (copy.size() < offset + bytesWritten)
            return;
        if (target.GetDataBuffer() == nullptr)
            target.EnsureDataBuffer(target.DataBufferSlot(), target.GetSize(), target.GetUsage());
        target.EnsureDataBufferAroundWrite(offset, bytesWritten);
        if (bytesWritten != 0)
            target.GetDataBuffer()->Upload(offset, bytesWritten, copy.data() + offset);
        if (buffer->GetDesc().mode == kGfxBufferModeImmutable)
            copy.clear_dealloc();
    }
    CountBufferUpload(*buffer, bytesWritten);
    RegisterBuffer(buffer);
}

void GfxDeviceGLES::ReleaseBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* target = static_cast<BufferGLES*>(buffer);
    {
        Mutex::AutoLock lock(m_BuffersMutex);
        const auto it = std::find(m_Buffers.begin(), m_Buffers.end(), target);
        QUARN_FAIL_RETURN_VOID_IF(it == m_Buffers.end(), "ReleaseBuffer: the buffer is not one of this device's");
        m_Buffers.erase(it);
    }
    UnregisterBuffer(buffer);
    UnregisterComputeBuffer(*target);
    QUARN_DELETE(target, GetMemoryLabel());
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}
