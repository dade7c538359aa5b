// The OpenGL ES device's asynchronous readback of texture regions: the request reads the region of
// each slice (a 3D texture's depth slice, an array's layer, a cube's face) one after the other into
// a pixel-pack buffer of its own (glReadPixels into a buffer returns without waiting for the GPU)
// and inserts a GL fence after it; each poll asks the fence without waiting and, once the GPU
// has passed it, maps the buffer and copies the bytes to the request's destination. A compute
// buffer's byte range goes the same way: copied on the GPU into a staging buffer of the request's
// own, fenced, mapped once the fence has passed.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace AsyncReadbackGLESCpp
{
constexpr int32_t kFormatRGBA8 = 8;
constexpr int32_t kFormatRGBAHalf = 48;
constexpr uint32_t kRGBA8Bytes = 4;
constexpr uint32_t kRGBAHalfBytes = 8;
constexpr uint64_t kWaitStepNanoseconds = 100000000ull;

class AsyncReadbackDataGLES : public GfxAsyncReadbackData
{
public:
    uint32_t pixelPackBuffer = 0; // or the staging copy of a compute buffer's range
    void* fence = nullptr; // GLsync
    uint32_t size = 0;
};

void FreeGLObjects(ApiGLES& api, AsyncReadbackDataGLES& data)
{
    if (data.fence != nullptr)
        api.glDeleteSync(data.fence);
    data.fence = nullptr;
    // Through the API layer: a staging buffer may still be its cached copy-write binding.
    uint32_t name = data.pixelPackBuffer;
    if (name != 0)
        api.DeleteBuffer(name);
    data.pixelPackBuffer = 0;
}

bool IsReadableTarget(uint32_t target)
{
    return target == GL_TEXTURE_2D || target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY ||
           target == GL_TEXTURE_CUBE_MAP || target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// Attaches one slice of the mip as the read framebuffer's colour.
void AttachSlice(ApiGLES& api, const TextureRecordGLES& texture, int32_t mip, int32_t slice)
{
    if (texture.target == GL_TEXTURE_2D)
        api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, mip);
    else if (texture.target == GL_TEXTURE_CUBE_MAP)
        api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                   GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(slice), texture.name, mip);
    else
        api.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture.name, mip, slice);
}

// Region reads as glReadPixels gives them without conversion: four 8-bit normalized channels, or four
// half floats from a half-float target.
struct DirectRead
{
    uint32_t type = 0;
    uint32_t texelBytes = 0;
};

DirectRead DirectReadOf(int32_t format)
{
    if (format == kFormatRGBA8 || (IsValidGraphicsFormat(format) && GetLinearFormat(format) == kFormatRGBA8))
        return {GL_UNSIGNED_BYTE, kRGBA8Bytes};
    if (format == kFormatRGBAHalf)
        return {GL_HALF_FLOAT, kRGBAHalfBytes};
    return {};
}

// Fences the pending copy and marks the record pending; without a fence nothing can be read.
void FinishStart(ApiGLES& api, AsyncReadbackDataGLES& record, uint32_t bytes)
{
    record.fence = api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (record.fence == nullptr)
    {
        FreeGLObjects(api, record);
        ErrorString("AsyncGPUReadback - The device could not start the readback");
        return;
    }
    record.size = bytes;
    record.m_Status = GfxAsyncReadbackData::kStatusPending;
}

// The request's size must be the bytes the source gives, and the destination must hold them.
bool HasRoomFor(const AsyncReadbackDataGLES& record, uint32_t bytes, uint32_t requested)
{
    QUARN_FAIL_RETURN_IF(
        bytes != requested || bytes > record.m_DestinationSize || record.m_Destination == nullptr, false,
        Format("AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", record.m_DestinationSize, bytes)
            .c_str());
    return true;
}

// A shader's pending writes to the buffer are made visible first; the GPU copy reads the buffer,
// so the pool counts it as in flight until this frame's work is done.
void StartBufferReadback(ApiGLES& api, AsyncReadbackDataGLES& record, const AsyncReadbackRequest& request,
                         BufferGLES* source, MemoryBarrierTrackerGLES& barriers, void (*issueBarrier)(uint32_t))
{
    ComputeRecordGLES* compute = source != nullptr ? source->GetComputeRecord() : nullptr;
    QUARN_FAIL_RETURN_VOID_IF(compute == nullptr, "AsyncGPUReadback - ComputeBufferID is invalid");
    const uint64_t end = static_cast<uint64_t>(request.offset) + request.size;
    QUARN_FAIL_RETURN_VOID_IF(request.size == 0 || end > source->GetSize(),
                              Format("AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u",
                                     request.offset, request.size, static_cast<uint32_t>(source->GetSize()))
                                  .c_str());
    if (!HasRoomFor(record, request.size, request.size))
        return;
    barriers.IssueBarrierIfNeeded(compute->writeSerial, GL_BUFFER_UPDATE_BARRIER_BIT, issueBarrier);
    source->EnsureDataBuffer(source->DataBufferSlot(), source->GetSize(), source->GetUsage());
    DataBufferGLES& data = *source->GetDataBuffer();
    if (!data.IsAllocated())
        data.AllocateStorage(data.GetSize(), nullptr);
    record.pixelPackBuffer = api.CreateBuffer(BufferTargetGLES::CopyWrite, request.size, nullptr, GL_STREAM_READ);
    api.CopyBufferSubData(data.GetName(), record.pixelPackBuffer, request.offset, 0, request.size);
    data.RecordRender();
    FinishStart(api, record, request.size);
}
} // namespace AsyncReadbackGLESCpp

AsyncReadbackData* GfxDeviceGLES::CreateAsyncReadbackData()
{
    return QUARN_NEW(AsyncReadbackGLESCpp::AsyncReadbackDataGLES, GetMemoryLabel());
}

void GfxDeviceGLES::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    if (data == nullptr)
        return;
    auto* record = static_cast<AsyncReadbackGLESCpp::AsyncReadbackDataGLES*>(data);
    AsyncReadbackGLESCpp::FreeGLObjects(m_Api, *record);
    QUARN_DELETE(record, GetMemoryLabel());
    data = nullptr;
}

void GfxDeviceGLES::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    using namespace AsyncReadbackGLESCpp;
    if (data == nullptr)
        return;
    auto& record = static_cast<AsyncReadbackDataGLES&>(*data);
    FreeGLObjects(m_Api, record);
    record.m_Status = GfxAsyncReadbackData::kStatusIdle;
    if (request.kind == AsyncReadbackSourceKind::Buffer)
    {
        StartBufferReadback(m_Api, record, request, FindComputeBuffer(GetComputeBufferIDValue(request.buffer)),
                            m_State.GetBarriers(), GetMemoryBarrierCall());
        return;
    }
    const DirectRead read = DirectReadOf(request.graphicsFormat);
    QUARN_FAIL_RETURN_VOID_IF(
        read.texelBytes == 0,
        Format("AsyncGPUReadback - Destination format %d is not supported by this GfxDevice", request.graphicsFormat)
            .c_str());
    const TextureRecordGLES* texture = TextureIdMapGLES::Find(request.texture);
    QUARN_FAIL_RETURN_VOID_IF(texture == nullptr || texture->name == 0 || !IsReadableTarget(texture->target),
                              "AsyncGPUReadback - TextureID is invalid");
    const int32_t slices = texture->target == GL_TEXTURE_2D ? 1 : request.depth;
    const uint64_t sliceBytes =
        static_cast<uint64_t>(request.width) * static_cast<uint64_t>(request.height) * read.texelBytes;
    const uint64_t wanted = sliceBytes * static_cast<uint64_t>(std::max(slices, 0));
    QUARN_FAIL_RETURN_VOID_IF(request.z < 0 || slices < 1 || (texture->target == GL_TEXTURE_CUBE_MAP && request.z + slices > 6) ||
                                  wanted > UINT32_MAX,
                              "AsyncGPUReadback - Out of bounds arguments");
    const uint32_t bytes = static_cast<uint32_t>(wanted);
    if (!HasRoomFor(record, bytes, request.size))
        return;

    // A framebuffer of its own reads the mip; the cached read binding is put back afterwards, so
    // the API layer's record of it stays true.
    const ContextBoundName savedRead = m_Api.GetFramebufferBinding(1);
    uint32_t framebuffer = 0;
    m_Api.glGenFramebuffers(1, &framebuffer);
    m_Api.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    m_Api.glGenBuffers(1, &record.pixelPackBuffer);
    m_Api.glBindBuffer(GL_PIXEL_PACK_BUFFER, record.pixelPackBuffer);
    m_Api.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<intptr_t>(bytes), nullptr, GL_STREAM_READ);
    for (int32_t s = 0; s < slices; ++s)
    {
        AttachSlice(m_Api, *texture, request.mipIndex, texture->target == GL_TEXTURE_2D ? 0 : request.z + s);
        m_Api.glReadBuffer(GL_COLOR_ATTACHMENT0);
        // With a pixel-pack buffer bound the pointer is the offset into it.
        m_Api.glReadPixels(request.x, request.y, request.width, request.height, GL_RGBA, read.type,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(sliceBytes * static_cast<uint64_t>(s))));
    }
    m_Api.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    m_Api.glBindFramebuffer(GL_READ_FRAMEBUFFER, savedRead.name);
    m_Api.glDeleteFramebuffers(1, &framebuffer);
    FinishStart(m_Api, record, bytes);
}

void GfxDeviceGLES::UpdateAsyncReadback(AsyncReadbackData* data, bool wait)
{
    using namespace AsyncReadbackGLESCpp;
    if (data == nullptr || data->m_Status != GfxAsyncReadbackData::kStatusPending)
        return;
    auto& record = static_cast<AsyncReadbackDataGLES&>(*data);
    // The flush makes sure the fence reaches the GPU, so a later poll sees it pass.
    uint32_t result = m_Api.glClientWaitSync(record.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    while (wait && result == GL_TIMEOUT_EXPIRED)
        result = m_Api.glClientWaitSync(record.fence, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitStepNanoseconds);
    if (result == GL_TIMEOUT_EXPIRED)
        return;
    bool copied = false;
    if (result != GL_WAIT_FAILED)
    {
        m_Api.glBindBuffer(GL_PIXEL_PACK_BUFFER, record.pixelPackBuffer);
        if (const void* mapped =
                m_Api.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<intptr_t>(record.size), GL_MAP_READ_BIT))
        {
            std::memcpy(record.m_Destination, mapped, record.size);
            m_Api.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            copied = true;
        }
        m_Api.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    FreeGLObjects(m_Api, record);
    if (!copied)
        ErrorString("AsyncGPUReadback - The device could not read the readback back");
    record.m_Status = copied ? GfxAsyncReadbackData::kStatusDone : GfxAsyncReadbackData::kStatusIdle;
}
