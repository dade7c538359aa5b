/*
 * Fills a mesh's GPU buffers in the background: vertex bytes are read from a file by the async
 * upload manager, index bytes come from the record itself. A record taken from the pool carries
 * one upload through all its steps and is the user data of both callbacks. Storage, if wanted, has
 * to be reserved before the start, because the read callback already looks for it. After the read
 * the bytes are converted or copied where needed and fills are queued; the upload callback then
 * commits them or sets the data directly. Waiting yields the outcome, after which the record can
 * go back to the pool.
 */
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Jobs.h"

#include <cstring>
#include <utility>
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/ByteCopy.h"

namespace MeshAsyncUploadCpp
{
// Frees its records when the process ends, so that none shows as a leak.
struct Pool
{
    AtomicStack stack;
    std::atomic<int32_t> count{0};
    ~Pool()
    {
        // Only records that were released are on the stack; one still held by a caller is not
        // freed here.
        while (AtomicNode* node = stack.Pop())
            QUARN_DELETE(reinterpret_cast<MeshAsyncUploadRecord*>(node), kMemGfxDevice);
    }
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

// The reading or job thread, once the bytes are in the buffers' layout: the device queues the fills
// of the storage it set aside; what it could not fill, the commit refuses and the upload fills.
void LoadBuffers(MeshAsyncUploadRecord& record)
{
    GfxDevice* device = record.loadingDevice;
    if (device == nullptr)
        return;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
        if (record.loadedVertices[s] != nullptr)
            device->FillBufferAsyncResource(record.loadedVertices[s],
                                            record.uploadBuffer + record.gpu.m_Streams[s].offset);
    if (record.loadedIndices != nullptr)
        device->FillBufferAsyncResource(record.loadedIndices, record.indices.data());
}

// The device's thread: the buffer takes its loaded storage, or the bytes.
void FillBuffer(GfxDevice& device, GfxBuffer* buffer, BufferAsyncResource*& loaded, const void* data, size_t size)
{
    BufferAsyncResource* resource = loaded;
    // Cleared before the commit, so the storage is handed over once and a later DropStorage finds
    // nothing left to give up.
    loaded = nullptr;
    if (resource == nullptr || !device.CommitBufferAsyncResource(buffer, resource))
        device.SetBufferData(buffer, data, size);
}

// A job thread, between the read and the upload: the ring's bytes stay put until the upload ran.
void PrepareBytes(void* userData)
{
    auto& record = *static_cast<MeshAsyncUploadRecord*>(userData);
    if (record.layoutsDiffer)
        ConvertVertexChannels(record.vertexCount, record.gpu.m_CurrentChannels, record.source, record.readBuffer,
                              record.gpu, record.uploadBuffer);
    // Runs after the conversion, so the kept copy has the device's layout. It must be a copy,
    // since the ring's bytes last only until the upload has finished.
    if (record.keepVertexBytes)
    {
        record.vertexBytes.resize_uninitialized(static_cast<size_t>(record.gpu.m_DataSize));
        CopyBytes(record.vertexBytes.data(), record.uploadBuffer, record.vertexBytes.size());
    }
    LoadBuffers(record);
}

JobFence OnRead(bool success, const AsyncUploadCallbackData& data)
{
    auto& record = *static_cast<MeshAsyncUploadRecord*>(data.userData);
    if (!success)
    {
        record.status.store(MeshAsyncUploadStatus::Failed, std::memory_order_release);
        return JobFence{};
    }
    record.readBuffer = data.buffer;
    // With equal layouts the read bytes are uploaded as they are; otherwise the extra space that
    // Start asked for receives the converted ones.
    record.uploadBuffer = record.layoutsDiffer ? data.extra : data.buffer;
    JobFence fence;
    // Converting and copying go to a job, whose fence is returned. With neither to do, the fills
    // are queued right here and the fence stays empty.
    if (record.layoutsDiffer || record.keepVertexBytes)
        ScheduleJob(fence, &PrepareBytes, &record);
    else
        LoadBuffers(record);
    return fence;
}

// A fill the device has not finished still reads the ring's bytes.
bool IsFilling(const MeshAsyncUploadRecord& record)
{
    const GfxDevice* device = record.loadingDevice;
    if (device == nullptr)
        return false;
    for (const BufferAsyncResource* loaded : record.loadedVertices)
        if (device->IsBufferAsyncResourcePending(loaded))
            return true;
    return device->IsBufferAsyncResourcePending(record.loadedIndices);
}

// The device's thread: the bytes are still in the manager's ring until this returns finished.
int32_t OnUpload(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    auto& record = *static_cast<MeshAsyncUploadRecord*>(data.userData);
    // Nothing has been changed yet at this point, so the callback can be run again from the top at
    // the next update.
    if (IsFilling(record))
        return kAsyncUploadAtNextUpdate;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
    {
        GfxBuffer* buffer = record.vertexBuffers[s];
        if (buffer == nullptr)
            continue;
        const VertexStreamInfo& stream = record.gpu.m_Streams[s];
        FillBuffer(device, buffer, record.loadedVertices[s], record.uploadBuffer + stream.offset,
                   static_cast<size_t>(record.vertexCount) * stream.stride);
        device.SetBufferName(buffer, record.name.c_str());
    }
    if (record.indexBuffer != nullptr)
    {
        FillBuffer(device, record.indexBuffer, record.loadedIndices, record.indices.data(), record.indices.size());
        device.SetBufferName(record.indexBuffer, record.name.c_str());
    }
    // Stored last and with release order, so a thread that sees Done in Wait also sees the kept
    // vertex bytes.
    record.status.store(MeshAsyncUploadStatus::Done, std::memory_order_release);
    return kAsyncUploadFinished;
}
} // namespace MeshAsyncUploadCpp

void MeshAsyncUpload::ReserveStorage(GfxDevice& device, MeshAsyncUploadRecord& record)
{
    bool any = false;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
    {
        if (record.vertexBuffers[s] != nullptr)
            record.loadedVertices[s] = device.CreateBufferAsyncResource(record.vertexBuffers[s]->GetDesc());
        any = any || record.loadedVertices[s] != nullptr;
    }
    if (record.indexBuffer != nullptr)
        record.loadedIndices = device.CreateBufferAsyncResource(record.indexBuffer->GetDesc());
    // Set only if the device gave storage for at least one buffer. While it is null, LoadBuffers,
    // IsFilling and DropStorage do nothing, and the upload sets all data directly.
    if (any || record.loadedIndices != nullptr)
        record.loadingDevice = &device;
}

void MeshAsyncUpload::DropStorage(MeshAsyncUploadRecord& record)
{
    if (record.loadingDevice == nullptr)
        return;
    for (BufferAsyncResource*& loaded : record.loadedVertices)
        if (loaded != nullptr)
            record.loadingDevice->CommitBufferAsyncResource(nullptr, std::exchange(loaded, nullptr));
    if (record.loadedIndices != nullptr)
        record.loadingDevice->CommitBufferAsyncResource(nullptr, std::exchange(record.loadedIndices, nullptr));
}

MeshAsyncUploadRecord* MeshAsyncUpload::Acquire()
{
    using namespace MeshAsyncUploadCpp;
    // Release pushes the address of the node, and Acquire and the pool's destructor cast it back
    // to a record; at any other offset that cast would give a wrong address.
    static_assert(offsetof(MeshAsyncUploadRecord, poolNode) == 0, "the pool links records by their first member");
    Pool& pool = GetPool();
    if (AtomicNode* node = pool.stack.Pop())
    {
        pool.count.fetch_sub(1, std::memory_order_relaxed);
        return reinterpret_cast<MeshAsyncUploadRecord*>(node);
    }
    return QUARN_NEW(MeshAsyncUploadRecord, kMemGfxDevice);
}

// Vertex count, layouts, file offset and read size are not reset here, so a reused record holds
// the old values until its next user sets them.
void MeshAsyncUpload::Release(MeshAsyncUploadRecord* record)
{
    using namespace MeshAsyncUploadCpp;
    if (record == nullptr)
        return;
    record->path.clear();
    record->name.clear();
    record->indices.clear_dealloc();
    record->vertexBytes.clear_dealloc();
    record->readBuffer = nullptr;
    record->uploadBuffer = nullptr;
    record->layoutsDiffer = false;
    record->keepVertexBytes = false;
    for (GfxBuffer*& buffer : record->vertexBuffers)
        buffer = nullptr;
    record->indexBuffer = nullptr;
    record->loadingDevice = nullptr;
    for (BufferAsyncResource*& loaded : record->loadedVertices)
        loaded = nullptr; // committed or dropped by now, else the device frees it when it goes
    record->loadedIndices = nullptr;
    record->status.store(MeshAsyncUploadStatus::Pending, std::memory_order_relaxed);
    record->handle = AsyncUploadRequestHandle{};
    Pool& pool = GetPool();
    // Comes after the resets, because another thread may acquire the record as soon as it is on
    // the stack.
    pool.stack.Push(&record->poolNode);
    // Counted apart from the push, so a reader on another thread may briefly see a number that is
    // off by one.
    pool.count.fetch_add(1, std::memory_order_relaxed);
}

bool MeshAsyncUpload::Start(MeshAsyncUploadRecord& record)
{
    using namespace MeshAsyncUploadCpp;
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
        return false;
    // Status and layout flag are set before queuing, since the callbacks may run on other threads
    // as soon as the command is queued.
    record.status.store(MeshAsyncUploadStatus::Pending, std::memory_order_relaxed);
    record.layoutsDiffer = !record.source.SameLayoutAs(record.gpu);
    // Room for the converted vertices: with a data size of 4800, differing layouts ask for 4800
    // extra bytes and equal ones for 0.
    const uint32_t extraSize = record.layoutsDiffer ? static_cast<uint32_t>(record.gpu.m_DataSize) : 0;
    AsyncUploadCallbacks callbacks;
    callbacks.read = &OnRead;
    callbacks.upload = &OnUpload;
    // The manager gets a bare pointer, so the record must neither move nor be released until the
    // request is done.
    callbacks.userData = &record;
    record.handle = manager->QueueUploadCommand(record.path.c_str(), record.fileOffset, record.readSize, extraSize, callbacks);
    return true;
}

// Blocks only if the request is unfinished and a device exists. On Pending the record is still in
// use by the callbacks and must be kept.
MeshAsyncUploadStatus MeshAsyncUpload::Wait(MeshAsyncUploadRecord& record)
{
    if (!AsyncUploadManager::IsDone(record.handle) && IsGfxDevice())
    {
        int32_t timeSlice = 0;
        const AsyncUploadSettings settings = GetCurrentAsyncUploadSettings(timeSlice);
        GetGfxDevice().WaitForAsyncUpload(reinterpret_cast<uintptr_t>(record.handle.command), record.handle.version,
                                          settings);
    }
    if (!AsyncUploadManager::IsDone(record.handle))
        return MeshAsyncUploadStatus::Pending; // no device to drive it: the callbacks may still run
    const MeshAsyncUploadStatus status = record.status.load(std::memory_order_acquire);
    // A handle that is done with no upload run means the read never produced bytes.
    return status == MeshAsyncUploadStatus::Done ? status : MeshAsyncUploadStatus::Failed;
}

int32_t MeshAsyncUpload::GetPooledCount()
{
    return MeshAsyncUploadCpp::GetPool().count.load(std::memory_order_relaxed);
}
