#pragma once
// Brings texture and mesh data from files to the graphics device without stalling the main thread:
// a command names a file range and two callbacks; the range is read by the asynchronous reader into
// the ring, the read callback processes it (it may start jobs), the upload callback runs on the
// thread that owns the device within a per-frame budget, and a handle tells when it finished.
//
// Threads: producers queue, the reader thread completes reads, the device thread updates and waits;
// queues and free lists are lock-free, the slot and ring mutexes guard the slots and the ring.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"
#include "Runtime/ThreadPrimitives/CappedSemaphore.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Threads/AtomicStack.h"

#include <atomic>
#include <cstdint>

class AtomicQueue;
class GfxDevice;
class Object;
class QueueAllocator;

struct AsyncUploadCallbackData
{
    void* userData = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t readSize = 0;
    uint8_t* extra = nullptr; // right after the read bytes; null when extraSize is 0
    uint32_t extraSize = 0;
};

// What an upload callback answers.
enum AsyncUploadResult : int32_t
{
    kAsyncUploadFinished = 0,
    kAsyncUploadAgainNow = 1,      // again before any other ready command, in this update while its slice lasts
    kAsyncUploadAtNextUpdate = 2,  // not again before the next update
};

// success: the bytes are in the buffer (false: the read failed and no upload follows). The fence of
// jobs it started, or an empty one.
using AsyncUploadReadCallback = JobFence (*)(bool success, const AsyncUploadCallbackData& data);
using AsyncUploadUploadCallback = int32_t (*)(GfxDevice& device, const AsyncUploadCallbackData& data);

struct AsyncUploadCallbacks
{
    AsyncUploadReadCallback read = nullptr; // optional
    AsyncUploadUploadCallback upload = nullptr;
    void* userData = nullptr;
};

// Recycled, never freed while the manager lives. freeNode links it in the command free list.
struct AsyncUploadCommand
{
    AtomicNode freeNode;
    AsyncUploadHandle state; // its version: 0 only before the first use; moves on when finished
    const char* path = nullptr;      // the caller's, kept alive until the command is done
    uint32_t fileOffset = 0;
    uint32_t readSize = 0;
    uint8_t* buffer = nullptr;
    uint8_t* extra = nullptr;
    uint32_t extraSize = 0;
    uint32_t totalSize = 0;
    AsyncUploadCallbacks callbacks;
};

// A queued command as its client sees it: done once the command's version moved past this one.
struct AsyncUploadRequestHandle
{
    AsyncUploadCommand* command = nullptr;
    uint64_t version = 0;
    bool IsValid() const { return command != nullptr; }
};

// The reads the manager issues; the engine's asynchronous reader unless a test gives its own.
class AsyncUploadReader
{
public:
    virtual ~AsyncUploadReader() = default;
    // Completes through the request's callback, on any thread.
    virtual void Request(AsyncReadRequest& request) = 0;
    virtual void CloseCachedFile(const core::string& path) = 0;
};

class AsyncUploadManager
{
public:
    static constexpr int32_t kReadSlotCount = 32;
    static constexpr int32_t kPreallocatedCount = 32;
    static constexpr int32_t kWaitStepMilliseconds = 2;
    static constexpr uint32_t kBlockHeaderSize = 8;
    static constexpr int32_t kBufferSizeUnset = -1;

    // reader: null for the engine's asynchronous reader.
    explicit AsyncUploadManager(AsyncUploadReader* reader = nullptr, MemLabelId label = kMemGfxDevice);
    // Drains both free lists and the queues and destroys the ring; commands still running are lost.
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Main thread. path must stay valid until the handle is done.
    AsyncUploadRequestHandle QueueUploadCommand(const char* path, uint32_t fileOffset, uint32_t readSize, uint32_t extraSize,
                                         const AsyncUploadCallbacks& callbacks);
    static bool IsDone(const AsyncUploadRequestHandle& handle);
    void AsyncUploadTimeSlicedUpdate(GfxDevice& device, int32_t timeSliceMilliseconds,
                                     const AsyncUploadSettings& settings);
    void WaitForUpload(GfxDevice& device, const AsyncUploadRequestHandle& handle, const AsyncUploadSettings& settings);
    // Refused with an error while a read of that path is in flight.
    void CloseFile(const char* path);
    void SignalWakeUp();
    void AddWakeUpCallback(AsyncUploadWakeUpCallback callback, void* userData);
    void RemoveWakeUpCallback(AsyncUploadWakeUpCallback callback, void* userData);

    // For tests and reports.
    int32_t GetPendingCount() const { return m_PendingCount.load(std::memory_order_acquire); }
    // Queued and not finished: waiting, reading, preparing or ready for an upload callback.
    int32_t GetUnfinishedCount() const { return m_UnfinishedCount.load(std::memory_order_acquire); }
    int32_t GetBufferSizeMegabytes() const { return m_BufferSize; }
    uint32_t GetWakeUpCallbackCount() const { return m_WakeUpCallbacks.GetCount(); }
    // 0 without a ring.
    uint32_t GetRingCapacity();

private:
    struct ReadSlot : AsyncReadRequest
    {
        AsyncUploadManager* owner = nullptr;
        AsyncUploadCommand* command = nullptr;
        bool idle = true;
    };

    // A read of the path is in flight.
    bool IsReadingPath(const char* path);
    void IssueCommands();
    void IssueLoop();
    bool IssueRead(AsyncUploadCommand& command);
    static void OnReadDone(AsyncReadRequest& request, AsyncReadStatus status);
    void PrepareUpload(AsyncUploadCommand& command);
    static void FinishPreparedJob(void* node);
    void FinishCommand(AsyncUploadCommand& command);
    void FreeBlock(AsyncUploadCommand& command);
    void ReleaseEmptyRing();
    AsyncUploadCommand* TakeCommand();
    AtomicNode* TakeNode(AsyncUploadCommand& command);
    void ReturnNode(AtomicNode* node);
    void MakeReady(AtomicNode* node);
    AsyncUploadCallbackData DataOf(const AsyncUploadCommand& command) const;

    std::atomic<int32_t> m_PendingCount{0};
    std::atomic<int32_t> m_UnfinishedCount{0};
    AtomicQueue* m_CommandQueue;
    AtomicQueue* m_ReadyQueue;
    AtomicQueue* m_DeferredQueue;
    AtomicNode* m_WaitingCommand = nullptr; // issue loop only
    // A command that asked to be called again at once: it finishes before the next ready one starts, so
    // its ring block comes back first. Device thread only (the updates and waits).
    AtomicNode* m_ContinuingCommand = nullptr;
    Mutex m_SlotMutex;
    ReadSlot m_Slots[kReadSlotCount];
    Mutex m_RingMutex;
    QueueAllocator* m_Ring = nullptr;
    CappedSemaphore m_WakeUp{1};
    CallbackArray<> m_WakeUpCallbacks;
    AtomicStack m_CommandFreeList;
    AtomicStack m_NodeFreeList;
    std::atomic<int32_t> m_IssueCounter{0};
    std::atomic<int32_t> m_BufferSize{kBufferSizeUnset};
    std::atomic<bool> m_PersistentBuffer{true};
    AsyncUploadReader* m_Reader;
    MemLabelId m_Label;
};

// The process-wide manager (start-up registry node; RegisterAsyncUploadManagerStatics links it),
// with the device hooks installed while it lives. Null before start-up and after shutdown.
AsyncUploadManager* GetAsyncUploadManager();
void RegisterAsyncUploadManagerStatics();
// reader: null for the engine's asynchronous reader (a test gives its own to complete reads when it chooses).
void InitializeAsyncUploadManager(AsyncUploadReader* reader = nullptr);
void CleanupAsyncUploadManager();
// The current quality level's ring size, persistence and time slice (the defaults without quality
// settings).
AsyncUploadSettings GetCurrentAsyncUploadSettings(int32_t& timeSliceMilliseconds);
// The upload still pending for a freshly loaded object (a mesh reading its streamed vertex bytes),
// else an empty handle; textures upload on the main thread and have none.
AsyncUploadRequestHandle GetAsyncUploadHandle(const Object* object);
// The player loop's Initialization step: the current quality level's three upload fields handed
// to the device's time-sliced update.
void AsyncUploadTimeSlicedUpdateStep();
