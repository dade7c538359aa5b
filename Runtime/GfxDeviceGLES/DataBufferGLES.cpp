/*
 * Wraps GL buffers in small records and recycles them through a pool, so that storage the GPU may
 * still read is not handed out again. Acquire takes a fitting free buffer or makes a record, whose
 * GL storage can wait until the first write. RecordRender stamps a buffer with the current frame,
 * and Release files it as pending or free by comparing that stamp with the last completed frame.
 * AdvanceFrame, meant to run once per frame, moves both frame counters on, frees pending buffers
 * whose frame is done and regularly deletes long idle ones.
 */
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace DataBufferGLESCpp
{
DataBufferPoolGLES* s_Pool = nullptr;

// An idle buffer leaves the free lists once its idle frames plus its size weight reach this, so
// large buffers (300,000 bytes and more, weight 50) go after 9 idle frames and small ones after 59.
constexpr float kGarbageThreshold = 59.0f;
// One six-thousandth per byte: 60,000 bytes weigh about 10, so such a buffer is due after about 49
// idle frames.
constexpr float kSizeWeight = 0.00016666666f;
constexpr float kMaxSizeWeight = 50.0f;
constexpr uint32_t kGarbageInterval = 10;

constexpr size_t kRecordSlotBytes = 64;
constexpr size_t kRecordsPerBlock = 64;
// Records are built in place in fixed slots, so a record that outgrew its slot would overwrite its
// neighbour.
static_assert(sizeof(DataBufferGLES) <= kRecordSlotBytes && alignof(DataBufferGLES) <= kRecordSlotBytes);
} // namespace DataBufferGLESCpp

uint32_t GetDataBufferUsageHintGLES(DataBufferUsageGLES usage)
{
    switch (usage)
    {
    case DataBufferUsageGLES::StaticVertex:
    case DataBufferUsageGLES::StaticIndex:
    case DataBufferUsageGLES::StaticConstant:
        return GL_STATIC_DRAW;
    case DataBufferUsageGLES::StreamVertex:
    case DataBufferUsageGLES::StreamIndex:
        return GL_STREAM_DRAW;
    case DataBufferUsageGLES::CopyVertex:
        return GL_STATIC_COPY;
    case DataBufferUsageGLES::DynamicVertex:
    case DataBufferUsageGLES::DynamicIndex:
    case DataBufferUsageGLES::DynamicConstant:
    case DataBufferUsageGLES::Compute:
    case DataBufferUsageGLES::ComputeCounters:
        return GL_DYNAMIC_DRAW;
    // An unknown value is logged and still gets a valid hint, so the allocation can go on.
    default:
        PrintConsoleMessage("ERROR: Invalid DataBufferGLES usage: %d", static_cast<int>(usage));
        return GL_DYNAMIC_DRAW;
    }
}

// The kind is judged by its enum number: 4 to 6 are index kinds, and 0 to 2 also keep their own
// target on Mali. Reordering the enum would silently change the targets chosen here. Without copy
// buffers, every kind that is not an index kind goes through the array target.
BufferTargetGLES GetDataBufferUploadTargetGLES(DataBufferUsageGLES usage, bool isMali, bool hasCopyBuffer)
{
    const uint32_t kind = static_cast<uint32_t>(usage);
    const bool isIndex = kind >= 4 && kind <= 6;
    if (isMali && (kind <= 2 || isIndex))
        return isIndex ? BufferTargetGLES::ElementArray : BufferTargetGLES::Array;
    if (hasCopyBuffer)
        return BufferTargetGLES::CopyWrite;
    return isIndex ? BufferTargetGLES::ElementArray : BufferTargetGLES::Array;
}

// For these kinds Acquire neither rounds the size up nor accepts a larger free buffer, so only a
// free buffer of exactly the requested size is reused.
bool IsExactSizeUsageGLES(DataBufferUsageGLES usage)
{
    return usage == DataBufferUsageGLES::DynamicVertex || usage == DataBufferUsageGLES::DynamicIndex ||
           usage == DataBufferUsageGLES::Compute;
}

// --- DataBufferGLES ---

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, size_t size, DataBufferUsageGLES usage)
    : m_Pool(&pool), m_Size(size), m_Usage(usage), m_UsageHint(GetDataBufferUsageHintGLES(usage))
{
}

ApiGLES& DataBufferGLES::Api() const
{
    return m_Pool->GetApi();
}

BufferTargetGLES DataBufferGLES::UploadTarget() const
{
    const GraphicsCapsGLES& caps = Api().GetCaps();
    return GetDataBufferUploadTargetGLES(m_Usage, caps.isMali, caps.bufferCopyMode == 2);
}

// The first call creates the GL name; later ones give the same name new storage, so the old
// contents are lost. Null data leaves the contents undefined. The pool files free buffers by
// m_Size, so this must not be called on a buffer in a free list.
void DataBufferGLES::AllocateStorage(size_t size, const void* data)
{
    if (m_Name == 0)
        m_Name = Api().CreateBuffer(UploadTarget(), size, data, m_UsageHint);
    else
        Api().BufferData(m_Name, UploadTarget(), size, data, m_UsageHint);
    m_Size = size;
    m_AllocationFrame = m_Pool->GetCurrentFrame();
    m_Allocated = 1;
}

// Takes over a GL buffer that was created and filled elsewhere. The size is not touched, so the
// record must have been made with the size of that storage.
void DataBufferGLES::RecordLoad(uint32_t name)
{
    if (!IsAllocated())
        m_AllocationFrame = m_Pool->GetCurrentFrame();
    m_Name = name;
    m_Allocated = 1;
    m_LastUploadFrame = m_Pool->GetCurrentFrame();
    // Through 0 first: the bind reaches GL even where the cache holds the name.
    Api().BindBuffer(0, UploadTarget());
    Api().BindBuffer(m_Name, UploadTarget());
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!IsAllocated())
    {
        // A first write covering the whole buffer creates the storage and fills it in one GL call.
        // A partial one, or one into a buffer the pool rounded up, allocates first and then writes
        // its range.
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(m_Size, data);
            m_LastUploadFrame = m_Pool->GetCurrentFrame();
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        Api().BufferSubData(m_Name, UploadTarget(), offset, size, data);
    m_LastUploadFrame = m_Pool->GetCurrentFrame();
}

void* DataBufferGLES::Map(size_t offset, size_t length, uint32_t access)
{
    if (!IsAllocated())
        AllocateStorage(m_Size, nullptr);
    // Remembered for Unmap, which leaves the upload frame alone after a mapping that could only
    // read.
    m_MappedForReading = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0 ? 1 : 0;
    return Api().MapBufferRange(m_Name, UploadTarget(), offset, length, access);
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length)
{
    if (Api().GetCaps().hasMapBufferRange)
        Api().FlushMappedBufferRange(m_Name, UploadTarget(), offset, length);
}

void DataBufferGLES::Unmap()
{
    Api().UnmapBuffer(m_Name, UploadTarget());
    if (m_MappedForReading == 0)
        m_LastUploadFrame = m_Pool->GetCurrentFrame();
}

// The source must already have GL storage, since only the destination is allocated on demand. The
// copy runs in GL, without passing the bytes through the CPU.
void DataBufferGLES::CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t offset, size_t size)
{
    if (!IsAllocated())
        AllocateStorage(m_Size, nullptr);
    Api().CopyBufferSubData(source.m_Name, m_Name, sourceOffset, offset, size);
    m_LastUploadFrame = m_Pool->GetCurrentFrame();
}

void DataBufferGLES::RecordUpload()
{
    m_LastUploadFrame = m_Pool->GetCurrentFrame();
}

void DataBufferGLES::RecordRender()
{
    m_LastRenderFrame = m_Pool->GetCurrentFrame();
}

// Only render stamps count here, not uploads. A buffer drawn in frame 12 is in flight while the
// completed frame is 10 or 11, and no longer once it reaches 12. A stamp later than the current
// frame counts as not in flight.
bool DataBufferGLES::IsInFlight() const
{
    return m_Pool->GetCurrentFrame() >= m_LastRenderFrame && m_Pool->GetCompletedFrame() < m_LastRenderFrame;
}

// Ends the caller's ownership: the pool may hand the record to someone else or destroy it, so the
// pointer must not be used afterwards.
void DataBufferGLES::Release()
{
    m_Pool->Release(this);
}

// --- DataBufferPoolGLES ---

DataBufferPoolGLES::DataBufferPoolGLES(ApiGLES& api)
    : m_Api(&api), m_Pending(kMemGfxDevice), m_Fences(kMemGfxDevice), m_RecordBlocks(kMemGfxDevice),
      m_SpareRecordSlots(kMemGfxDevice)
{
}

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    // Runs before the blocks are freed, because the records it destroys live inside them. A buffer
    // still held by an owner loses its record here too, so owners must release theirs first.
    DeleteAll();
    for (void* block : m_RecordBlocks)
        QUARN_FREE(kMemGfxDevice, block);
}

// Records are carved from blocks of 64 slots of 64 bytes, 4096 bytes in all. Slots are reused but
// blocks stay until the pool is destroyed, so a record's address does not change during its life.
DataBufferGLES* DataBufferPoolGLES::MakeRecord(size_t size, DataBufferUsageGLES usage)
{
    using namespace DataBufferGLESCpp;
    if (m_SpareRecordSlots.empty())
    {
        uint8_t* block = static_cast<uint8_t*>(
            QUARN_MALLOC_ALIGNED(kMemGfxDevice, kRecordSlotBytes * kRecordsPerBlock, kRecordSlotBytes));
        m_RecordBlocks.push_back(block);
        // The block's first slot is taken first.
        for (size_t i = kRecordsPerBlock; i-- > 0;)
            m_SpareRecordSlots.push_back(block + i * kRecordSlotBytes);
    }
    void* slot = m_SpareRecordSlots.back();
    m_SpareRecordSlots.pop_back();
    return new (slot) DataBufferGLES(*this, size, usage);
}

// Creates the pool on first use, so gApiGLES must be set by then. A call after Destroy builds a
// new pool; Exists answers without creating one.
DataBufferPoolGLES& DataBufferPoolGLES::Get()
{
    using namespace DataBufferGLESCpp;
    if (s_Pool == nullptr)
        s_Pool = QUARN_NEW_ARGS(DataBufferPoolGLES, kMemGfxDevice, *gApiGLES);
    return *s_Pool;
}

bool DataBufferPoolGLES::Exists()
{
    return DataBufferGLESCpp::s_Pool != nullptr;
}

void DataBufferPoolGLES::Destroy()
{
    using namespace DataBufferGLESCpp;
    QUARN_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

bool DataBufferPoolGLES::HasFences() const
{
    return m_Api->GetLevel() > kGfxLevelES2 && m_Api->glFenceSync != nullptr && m_Api->glClientWaitSync != nullptr;
}

DataBufferGLES* DataBufferPoolGLES::Acquire(size_t size, DataBufferUsageGLES usage, bool zeroFill)
{
    size_t wanted = size;
    size_t largest = size;
    // Other kinds accept up to half as much again to raise the chance of reuse: where the minimum
    // is no larger than the request, 10,000 bytes may be served by a buffer of up to 15,000. A
    // small request is raised to the minimum size.
    if (!IsExactSizeUsageGLES(usage))
    {
        wanted = std::max(size, kMinimumBufferSize);
        largest = std::max(size * 3 / 2, kMinimumBufferSize);
    }
    // A recycled buffer keeps its old bytes unless zeroFill is set, and then only the requested
    // size is cleared.
    if (DataBufferGLES* buffer = TakeFree(m_Free[static_cast<uint32_t>(usage)], wanted, largest))
    {
        if (zeroFill)
            m_Api->ClearBuffer(buffer->m_Name, buffer->UploadTarget(), 0, size);
        return buffer;
    }
    DataBufferGLES* buffer = MakeRecord(wanted, usage);
    if (zeroFill)
    {
        // Clearing needs GL storage to exist, so allocation cannot wait for the first write here.
        buffer->AllocateStorage(wanted, nullptr);
        m_Api->ClearBuffer(buffer->m_Name, buffer->UploadTarget(), 0, size);
    }
    return buffer;
}

void DataBufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        AddFree(buffer);
}

// Keeps the size classes sorted by size, which both binary searches depend on.
void DataBufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    FreeList& list = m_Free[static_cast<uint32_t>(buffer->m_Usage)];
    SizeClass* found = std::lower_bound(list.classes.begin(), list.classes.end(), buffer->m_Size,
                                        [](const SizeClass& c, size_t size) { return c.size < size; });
    if (found == list.classes.end() || found->size != buffer->m_Size)
    {
        // Inserting may move the array, so the position is kept as an index and the pointer is
        // taken again afterwards.
        const size_t at = static_cast<size_t>(found - list.classes.begin());
        list.classes.insert(list.classes.begin() + at, SizeClass{buffer->m_Size});
        found = list.classes.begin() + at;
    }
    else if (found->IsEmpty())
    {
        // Every buffer in this class has been handed out, so the stale pointers before first are
        // dropped and the array starts over.
        found->buffers.resize_uninitialized(0);
        found->first = 0;
    }
    found->buffers.push_back(buffer);
    ++list.count;
}

DataBufferGLES* DataBufferPoolGLES::TakeFree(FreeList& list, size_t smallest, size_t largest)
{
    SizeClass* c = std::lower_bound(list.classes.begin(), list.classes.end(), smallest,
                                    [](const SizeClass& entry, size_t size) { return entry.size < size; });
    // Starts at the smallest class that fits, so the least space is wasted. Emptied classes stay
    // in the list until garbage collection and are stepped over.
    for (; c != list.classes.end() && c->size <= largest; ++c)
    {
        if (c->IsEmpty())
            continue;
        // Taken from the front: the buffer that has been free longest goes first. Its pointer
        // stays in the array below first and no longer belongs to the list.
        DataBufferGLES* buffer = c->buffers[c->first++];
        --list.count;
        return buffer;
    }
    return nullptr;
}

void DataBufferPoolGLES::AdvanceFrame()
{
    if (HasFences())
    {
        // Fences are queued in frame order, so the first unsignaled one ends the search. The zero
        // timeout only polls and does not stall the CPU. With fences for frames 7, 8 and 9 and the
        // first two signaled, the completed frame becomes 8 and the third fence stays queued.
        while (!m_Fences.empty())
        {
            const Fence fence = m_Fences.front();
            if (m_Api->glClientWaitSync(fence.sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = fence.frame;
            m_Api->glDeleteSync(fence.sync);
            m_Fences.erase(m_Fences.begin());
        }
        // Inserted before the frame number advances, so it follows the commands issued so far in
        // the frame it is labelled with.
        m_Fences.push_back({m_Api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
    {
        // Without fences, completion is assumed rather than measured: the completed frame trails
        // the current one by a fixed distance.
        ++m_CompletedFrame;
    }
    ++m_CurrentFrame;

    // Must follow the counter updates above, which decide what is still in flight.
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is examined next. The
        // order of pending buffers does not matter.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        AddFree(buffer);
    }

    if (m_CurrentFrame % DataBufferGLESCpp::kGarbageInterval == 0)
        CollectGarbage();
}

void DataBufferPoolGLES::CollectGarbage()
{
    using namespace DataBufferGLESCpp;
    for (FreeList& list : m_Free)
    {
        size_t keptClasses = 0;
        for (size_t index = 0; index < list.classes.size(); ++index)
        {
            SizeClass& c = list.classes[index];
            size_t kept = 0;
            // Starts at first because the earlier pointers belong to buffers already handed out;
            // deleting those would destroy storage in use. Survivors are packed to the front, so
            // first returns to 0.
            for (size_t i = c.first; i < c.buffers.size(); ++i)
            {
                DataBufferGLES* buffer = c.buffers[i];
                // Idle time runs from the last render, not from the release, so a buffer its owner
                // held unused for long may go at the next collection.
                const float idle = static_cast<float>(m_CurrentFrame - buffer->m_LastRenderFrame);
                const float weight = std::min(static_cast<float>(buffer->m_Size) * kSizeWeight, kMaxSizeWeight);
                if (idle + weight >= kGarbageThreshold && !buffer->IsInFlight())
                {
                    DeleteBuffer(buffer, true);
                    --list.count;
                }
                else
                    c.buffers[kept++] = buffer;
            }
            c.buffers.resize_uninitialized(kept);
            c.first = 0;
            if (kept == 0)
                continue;
            // Remaining classes slide down over the dropped ones in their old order, so the list
            // stays sorted.
            if (keptClasses != index)
                list.classes[keptClasses] = std::move(c);
            ++keptClasses;
        }
        list.classes.resize_uninitialized(keptClasses);
    }
}

// With callGL false the GL name is only forgotten, for when its context is gone. The destructor is
// called by hand because the record was built in place, and its slot goes back for MakeRecord to
// reuse.
void DataBufferPoolGLES::DeleteBuffer(DataBufferGLES* buffer, bool callGL)
{
    if (!callGL)
        buffer->m_Name = 0;
    else if (buffer->m_Name != 0)
        m_Api->DeleteBuffer(buffer->m_Name);
    buffer->~DataBufferGLES();
    m_SpareRecordSlots.push_back(buffer);
}

void DataBufferPoolGLES::DeleteEveryFree(bool callGL)
{
    for (FreeList& list : m_Free)
    {
        for (SizeClass& c : list.classes)
            for (size_t i = c.first; i < c.buffers.size(); ++i)
                DeleteBuffer(c.buffers[i], callGL);
        list.classes.clear_dealloc();
        list.count = 0;
    }
}

// For a lost context: no GL call is made for buffers or fences. Buffers still held by owners are
// not reached, as the pool lists only pending and free ones.
void DataBufferPoolGLES::ForgetAll()
{
    for (DataBufferGLES* buffer : m_Pending)
        DeleteBuffer(buffer, false);
    m_Pending.clear_dealloc();
    DeleteEveryFree(false);
    m_Fences.clear_dealloc();
}

void DataBufferPoolGLES::DeleteAll()
{
    // Pending buffers may still be read by the GPU, but GL keeps deleted storage alive until the
    // commands already issued have finished with it.
    for (DataBufferGLES* buffer : m_Pending)
        DeleteBuffer(buffer, true);
    m_Pending.clear_dealloc();
    DeleteEveryFree(true);
    // The sync objects go with the context.
    m_Fences.clear_dealloc();
}
