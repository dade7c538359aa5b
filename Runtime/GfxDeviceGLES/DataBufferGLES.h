#pragma once
// The OpenGL ES device's GL buffer objects and their pool. A DataBufferGLES is one GL buffer of a
// usage kind; the pool hands them out by kind and size and takes them back, keeping a released
// buffer aside while the GPU may still read it (frame counting, with one GL fence per ended frame
// where fences exist) and deleting buffers that stay unused. Buffers, constant buffers and the
// device's scratch data all take their storage here; every GL call goes through ApiGLES.
//
// Threads: the GL thread (the graphics worker when threaded, else the main thread); no locks.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class DataBufferPoolGLES;

enum class DataBufferUsageGLES : uint32_t
{
    StaticVertex = 0,
    DynamicVertex = 1,
    StreamVertex = 2,
    CopyVertex = 3, // storage allocated when acquired
    StaticIndex = 4,
    DynamicIndex = 5,
    StreamIndex = 6,
    StaticConstant = 7,
    DynamicConstant = 8, // also the constant-buffer set and per-draw scratch data
    Compute = 9,         // compute buffers and their counters
    ComputeCounters = 10,
    Count = 11,
};

// The GL usage hint of a kind; an unknown kind is reported and gets GL_DYNAMIC_DRAW.
uint32_t GetDataBufferUsageHintGLES(DataBufferUsageGLES usage);
// The binding index an upload of the kind asks for (ApiGLES::BindBuffer applies the upload target).
BufferTargetGLES GetDataBufferUploadTargetGLES(DataBufferUsageGLES usage, bool isMali, bool hasCopyBuffer);
// Kinds 1, 5 and 9 are reused only at their exact size; the others within a window (Acquire).
bool IsExactSizeUsageGLES(DataBufferUsageGLES usage);

class DataBufferGLES
{
public:
    DataBufferGLES(DataBufferPoolGLES& pool, size_t size, DataBufferUsageGLES usage);

    void AllocateStorage(size_t size, const void* data);
    // A full-range upload into unallocated storage allocates with the data.
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t length, uint32_t access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t offset, size_t size);
    void RecordUpload();
    // The whole storage filled in another context of the share group under name (the one it was made
    // with there when the buffer had none), whose commands this context already waits on: bound anew
    // here, as GL shows another context's changes to a shared object only where it is bound after
    // they completed.
    void RecordLoad(uint32_t name);
    // Every draw or dispatch that reads the buffer calls it.
    void RecordRender();
    // Drawn in a frame the GPU is not known to have finished (a buffer never drawn is not).
    bool IsInFlight() const;
    void Release();

    uint32_t GetName() const { return m_Name; }
    size_t GetSize() const { return m_Size; }
    DataBufferUsageGLES GetUsage() const { return m_Usage; }
    uint32_t GetUsageHint() const { return m_UsageHint; }
    bool IsAllocated() const { return m_Allocated != 0; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }
    uint32_t GetLastUploadFrame() const { return m_LastUploadFrame; }
    uint32_t GetLastRenderFrame() const { return m_LastRenderFrame; }
    DataBufferPoolGLES& GetPool() const { return *m_Pool; }

private:
    friend class DataBufferPoolGLES;
    BufferTargetGLES UploadTarget() const;
    ApiGLES& Api() const;

    DataBufferPoolGLES* m_Pool;
    uint32_t m_Name = 0;
    size_t m_Size;
    DataBufferUsageGLES m_Usage;
    uint32_t m_UsageHint;
    uint8_t m_Allocated = 0;
    uint8_t m_MappedForReading = 0;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastUploadFrame = 0;
    uint32_t m_LastRenderFrame = 0;
};

class DataBufferPoolGLES
{
public:
    // The smallest buffer a window kind gets (the capability's minimum buffer size).
    static constexpr size_t kMinimumBufferSize = 64;
    static constexpr uint32_t kFirstFrame = 4;

    explicit DataBufferPoolGLES(ApiGLES& api);
    ~DataBufferPoolGLES();
    DataBufferPoolGLES(const DataBufferPoolGLES&) = delete;
    DataBufferPoolGLES& operator=(const DataBufferPoolGLES&) = delete;

    // The process's pool over gApiGLES, made on first use; Destroy ends it.
    static DataBufferPoolGLES& Get();
    static bool Exists();
    // Deletes every pending and free buffer and the pool (the device's destruction).
    static void Destroy();

    DataBufferGLES* Acquire(size_t size, DataBufferUsageGLES usage, bool zeroFill);
    void Release(DataBufferGLES* buffer);
    // The device's end of frame: retires passed fences, fences this frame, recycles pending
    // buffers and, every tenth frame, deletes buffers left unused.
    void AdvanceFrame();
    // Forgets every buffer without GL calls (the context is gone).
    void ForgetAll();
    // Deletes every pending and free buffer through GL.
    void DeleteAll();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(DataBufferUsageGLES usage) const { return m_Free[static_cast<uint32_t>(usage)].count; }
    size_t GetFenceCount() const { return m_Fences.size(); }
    ApiGLES& GetApi() const { return *m_Api; }

private:
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    // The free buffers of one size, oldest first: taken from the front, given back at the end.
    struct SizeClass
    {
        explicit SizeClass(size_t bytes = 0) : size(bytes) {}

        size_t size;
        dynamic_array<DataBufferGLES*> buffers{kMemGfxDevice};
        size_t first = 0; // the oldest; those before it were taken

        bool IsEmpty() const { return first == buffers.size(); }
    };
    // A kind's free buffers by size, smallest first; a class that empties stays for the next release
    // of its size (the collection drops empty classes).
    struct FreeList
    {
        dynamic_array<SizeClass> classes{kMemGfxDevice};
        size_t count = 0;
    };

    bool HasFences() const;
    // A new record in the last freed slot of the record blocks (a new block when none is spare);
    // DeleteBuffer gives its slot back.
    DataBufferGLES* MakeRecord(size_t size, DataBufferUsageGLES usage);
    void DeleteBuffer(DataBufferGLES* buffer, bool callGL);
    void CollectGarbage();
    void AddFree(DataBufferGLES* buffer);
    // The oldest free buffer of the smallest size in [smallest, largest] with one; null when none.
    DataBufferGLES* TakeFree(FreeList& list, size_t smallest, size_t largest);
    void DeleteEveryFree(bool callGL);

    ApiGLES* m_Api;
    uint32_t m_CurrentFrame = kFirstFrame;
    uint32_t m_CompletedFrame = 0;
    dynamic_array<DataBufferGLES*> m_Pending;
    FreeList m_Free[static_cast<uint32_t>(DataBufferUsageGLES::Count)];
    dynamic_array<Fence> m_Fences; // oldest first
    // The records live side by side in blocks, a cache line each, not among the GL storage the
    // driver allocates between them: a frame's swaps read records drawn a frame before, which its
    // uploads pushed out of the cache, and these share lines and pages. Blocks stay until the
    // pool goes; a deleted record's slot is taken first again.
    dynamic_array<void*> m_RecordBlocks;
    dynamic_array<void*> m_SpareRecordSlots; // the last freed at the end
};
