// The GLES device's buffer operations: creation, whole and partial writes (mapped where the level
// maps ranges, else through the buffer's CPU copy), storage filled by the loader off the device's
// thread, release, and the upload statistics.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBufferUploads.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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
// Unsynchronized mapping means GL does not wait for draws still reading the range, so the storage
// must be made ready before Map. With explicit flushing, only flushed bytes are sure to reach the
// buffer, so EndBufferWrite has to flush before it unmaps.
constexpr uint32_t kAccessReplaceRange =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// Leaves out the invalidate bit, so bytes of the mapped range that the caller does not write keep
// their old values instead of becoming undefined.
constexpr uint32_t kAccessAppend = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
} // namespace GfxDeviceGLESBuffersCpp

void GfxDeviceGLES::CountBufferUpload(const GfxBuffer& buffer, size_t bytes)
{
    CountGfxBufferUpload(GetStats(), buffer, bytes);
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = QUARN_NEW_ARGS(BufferGLES, GetMemoryLabel(), desc, GetGraphicsCaps().m_HasComputeShaders);
    // The lock guards the list alone; ReleaseBuffer searches it under the same mutex.
    Mutex::AutoLock lock(m_BuffersMutex);
    m_Buffers.push_back(buffer);
    return buffer;
}

// The size argument is ignored: the statistics take the buffer's own size. Null data still
// initializes and registers the buffer but counts no upload.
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

// Replaces the whole contents, so data must hold at least GetSize() bytes. With null data the
// storage is still ensured and the buffer registered, but nothing is uploaded or counted.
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

// Returns the address for the byte at offset, or null if the write cannot start. After a
// successful call, EndBufferWrite must follow with the number of bytes written from that address
// on.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    using namespace GfxDeviceGLESBuffersCpp;
    if (buffer == nullptr)
        return nullptr;
    BufferGLES& target = *static_cast<BufferGLES*>(buffer);
    const size_t capacity = target.GetSize();
    // Subtracting avoids the overflow that offset + size could have. With a capacity of 256 and
    // offset 200, a size of 100 is refused because only 56 bytes remain.
    QUARN_FAIL_RETURN_IF(offset > capacity || size > capacity - offset, nullptr,
                         "Illegal offset/size in BeginBufferWrite()");
    // Size 0 means the rest of the buffer: capacity 256 and offset 64 give 192 bytes.
    const size_t length = size != 0 ? size : capacity - offset;
    if (!m_Api.GetCaps().hasMapBufferRange)
    {
        dynamic_array<uint8_t>& copy = target.GetCPUCopy();
        if (copy.size() < capacity)
            copy.resize(capacity, 0);
        // The false flag sends EndBufferWrite to the CPU copy, and the recorded offset tells it
        // where the written bytes begin.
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
        // A streamed write at offset 0 starts a new pass over the buffer; later offsets append to
        // the storage already there. Because the mapping is unsynchronized, an append must stay
        // clear of bytes the GPU may still be reading.
        if (offset == 0 || target.GetDataBuffer() == nullptr)
            target.EnsureDataBuffer(target.DataBufferSlot(), capacity, target.GetUsage());
        access = kAccessAppend;
        break;
    default:
        return nullptr;
    }
    void* bytes = target.GetDataBuffer()->Map(offset, length, access);
    // A failed map is recorded as not mapped, so EndBufferWrite will not flush or unmap a range
    // that GL never mapped.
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
        // The flush offset counts from the start of the mapped range, not of the buffer. After
        // mapping at 64, writing 32 bytes flushes 0 to 32, which is bytes 64 to 96 of the buffer.
        if (bytesWritten != 0)
            data->FlushMapped(0, bytesWritten);
        data->Unmap();
        target.SetMapped(false, 0);
    }
    else
    {
        dynamic_array<uint8_t>& copy = target.GetCPUCopy();
        const size_t offset = static_cast<size_t>(target.GetWriteOffset());
        // Drops a write that runs past the copy, with no upload, count or registration: a 256-byte
        // copy with offset 200 and 100 bytes written would need 300.
        if (copy.size() < offset + bytesWritten)
            return;
        if (target.GetDataBuffer() == nullptr)
            target.EnsureDataBuffer(target.DataBufferSlot(), target.GetSize(), target.GetUsage());
        target.EnsureDataBufferAroundWrite(offset, bytesWritten);
        if (bytesWritten != 0)
            target.GetDataBuffer()->Upload(offset, bytesWritten, copy.data() + offset);
        // An immutable buffer gives its CPU copy back once uploaded; other modes keep theirs for
        // later partial writes.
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
        // A buffer missing from the list, such as one made by another device, is left untouched:
        // neither unregistered nor deleted.
        QUARN_FAIL_RETURN_VOID_IF(it == m_Buffers.end(), "ReleaseBuffer: the buffer is not one of this device's");
        m_Buffers.erase(it);
    }
    UnregisterBuffer(buffer);
    UnregisterComputeBuffer(*target);
    QUARN_DELETE(target, GetMemoryLabel());
}

struct GfxDeviceGLES::AsyncBufferGLES
{
    DataBufferGLES* storage = nullptr; // the pool's; touched on the device's thread only
    BufferFillGLES fill;               // the storage's name, size and hint set here, the bytes by the filling thread
};

// Null tells the caller that no asynchronous resource was made. Otherwise the resource stays in
// m_AsyncBuffers until CommitBufferAsyncResource or DiscardAsyncBuffers deletes it.
BufferAsyncResource* GfxDeviceGLES::CreateBufferAsyncResource(const GfxBufferDesc& desc)
{
    // The callers reach the device as the real one.
    if (!m_TextureLoader.IsStarted() || GetUncheckedRealGfxDevice() != this)
        return nullptr;
    const DataBufferUsageGLES usage =
        ChooseBufferUsageGLES(desc.target, desc.mode, GetGraphicsCaps().m_HasComputeShaders);
    if (!BufferGLES::TakesLoadedStorage(usage, desc.size))
        return nullptr;
    AsyncBufferGLES* resource = QUARN_NEW(AsyncBufferGLES, kMemGfxDevice);
    // Free storage of the size is filled in place (the pool's only once the GPU is done with it),
    // held by no binding of this context meanwhile.
    resource->storage = DataBufferPoolGLES::Get().Acquire(desc.size, usage, false);
    if (resource->storage->IsAllocated())
    {
        resource->fill.setAside = resource->storage->GetName();
        m_Api.UnbindBuffer(resource->fill.setAside);
    }
    resource->fill.size = desc.size;
    resource->fill.usageHint = GetDataBufferUsageHintGLES(usage);
    Mutex::AutoLock lock(m_AsyncResourcesMutex);
    m_AsyncBuffers.push_back(resource);
    return reinterpret_cast<BufferAsyncResource*>(resource);
}

bool GfxDeviceGLES::FillBufferAsyncResource(BufferAsyncResource* made, const void* data)
{
    AsyncBufferGLES* resource = reinterpret_cast<AsyncBufferGLES*>(made);
    if (resource == nullptr || data == nullptr)
        return false;
    // Only the pointer is stored here, and it must be set before queueing because the filling
    // thread works from it. The caller keeps the bytes alive while the fill is pending.
    resource->fill.data = data;
    m_TextureLoader.QueueFill(resource->fill);
    return resource->fill.state.load(std::memory_order_acquire) != BufferFillStateGLES::Refused;
}

bool GfxDeviceGLES::IsBufferAsyncResourcePending(const BufferAsyncResource* made) const
{
    const AsyncBufferGLES* resource = reinterpret_cast<const AsyncBufferGLES*>(made);
    // Testing data first keeps a resource that was never given bytes from counting as pending,
    // whatever its state says.
    return resource != nullptr && resource->fill.data != nullptr &&
           resource->fill.state.load(std::memory_order_acquire) == BufferFillStateGLES::Queued;
}

// Uses up the resource whether or not the buffer takes the storage, so the handle is dead
// afterwards. The exceptions are a null handle and one not in the list, which return false at
// once.
bool GfxDeviceGLES::CommitBufferAsyncResource(GfxBuffer* buffer, BufferAsyncResource* made)
{
    AsyncBufferGLES* resource = reinterpret_cast<AsyncBufferGLES*>(made);
    if (resource == nullptr)
        return false;
    {
        Mutex::AutoLock lock(m_AsyncResourcesMutex);
        auto found = std::find(m_AsyncBuffers.begin(), m_AsyncBuffers.end(), resource);
        // The search compares pointers only, so an unknown handle is rejected before anything is
        // read through it.
        QUARN_FAIL_RETURN_IF(found == m_AsyncBuffers.end(), false,
                             "CommitBufferAsyncResource: an asynchronous buffer this device did not make");
        m_AsyncBuffers.erase(found);
    }
    BufferFillGLES& fill = resource->fill;
    // The fill lives inside the resource deleted below, so it must leave the loader's queue first.
    if (IsBufferAsyncResourcePending(made))
        m_TextureLoader.Withdraw(fill);
    BufferGLES* target = static_cast<BufferGLES*>(buffer);
    // The state is read again because it may have changed since the pending test. Acquire order
    // lets the reads of fill.loaded below see what was written before the state was published.
    const bool filled = fill.data != nullptr && fill.state.load(std::memory_order_acquire) == BufferFillStateGLES::Filled;
    // Usage and size must both match: storage filled with 1024 bytes is not given to a 2048-byte
    // buffer, but released.
    const bool taken = filled && target != nullptr && target->GetUsage() == resource->storage->GetUsage() &&
                       target->GetDesc().size == fill.size;
    // Done even when the buffer does not take the storage, since released storage can be used
    // again and its load must be on record by then.
    if (filled)
    {
        // GL, not the CPU, waits for the loader's commands before this context's next use of the buffer.
        m_TextureLoader.WaitInDeviceContext(fill.loaded);
        resource->storage->RecordLoad(fill.loaded.name);
    }
    if (taken)
    {
        RegisterBuffer(buffer);
        target->TakeLoadedStorage(resource->storage);
        CountBufferUpload(*buffer, buffer->GetSize());
    }
    else
        resource->storage->Release();
    QUARN_DELETE(resource, kMemGfxDevice);
    return taken;
}

// Must run after the loader has stopped, because it deletes resources without withdrawing their
// fills. Storage is released, not handed to a buffer.
void GfxDeviceGLES::DiscardAsyncBuffers()
{
    Mutex::AutoLock lock(m_AsyncResourcesMutex);
    for (AsyncBufferGLES* resource : m_AsyncBuffers)
    {
        // The loader has stopped: a fill is filled, refused or was never queued.
        LoadedObjectGLES& loaded = resource->fill.loaded;
        // Without a fence there is no load to record, and the storage is simply released.
        if (loaded.fence != nullptr)
        {
            m_Api.glDeleteSync(loaded.fence);
            resource->storage->RecordLoad(loaded.name);
        }
        resource->storage->Release();
        QUARN_DELETE(resource, kMemGfxDevice);
    }
    m_AsyncBuffers.clear_dealloc();
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}
