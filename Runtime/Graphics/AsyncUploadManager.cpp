/*
 * Streams file ranges into a ring buffer and hands them to upload callbacks on the device thread.
 * A command goes from the command queue through a read slot and a ring block to the reader, then
 * to the read callback and its jobs, and last to the ready queue, which the time-sliced update
 * drains. Reads start only after a first update has stored a buffer size. The version in a command
 * tells clients when it finished, and a semaphore wakes a waiting device thread. The process-wide
 * manager is made before its hooks are installed and destroyed after they are removed.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace AsyncUploadManagerCpp
{
constexpr int32_t kIdleStatus = 3;
constexpr uint64_t kMegabyte = 1024ull * 1024ull;

// The engine's asynchronous reader.
class EngineReader final : public AsyncUploadReader
{
public:
    void Request(AsyncReadRequest& request) override { GetAsyncReadManager().Request(request); }
    void CloseCachedFile(const core::string& path) override { GetAsyncReadManager().CloseCachedFile(path); }
};
EngineReader s_EngineReader;

AsyncUploadCommand* CommandOf(AtomicNode* node)
{
    return static_cast<AsyncUploadCommand*>(node->GetData(0));
}

// Ring bytes for one command: payload plus block header, rounded up to a multiple of 4. For
// totalSize 10 that is (10 + 8 + 3) & ~3 = 20.
uint32_t BlockSizeOf(uint32_t totalSize)
{
    return (totalSize + AsyncUploadManager::kBlockHeaderSize + 3u) & ~3u;
}

AsyncUploadManager* s_Manager = nullptr;
InitCleanupNode s_Node;
constexpr int32_t kManagerOrder = 0;
constexpr int32_t kDefaultTimeSliceMilliseconds = 2;

void HookTimeSlicedUpdate(GfxDevice& device, int32_t timeSlice, const AsyncUploadSettings& settings)
{
    if (s_Manager != nullptr)
        s_Manager->AsyncUploadTimeSlicedUpdate(device, timeSlice, settings);
}
// The device layer passes the handle as two integers, the command's address and its version, which
// are joined again here. Without a manager the wait returns at once.
void HookWaitForUpload(GfxDevice& device, uint64_t first, uint64_t second, const AsyncUploadSettings& settings)
{
    if (s_Manager == nullptr)
        return;
    AsyncUploadRequestHandle handle;
    handle.command = reinterpret_cast<AsyncUploadCommand*>(static_cast<uintptr_t>(first));
    handle.version = second;
    s_Manager->WaitForUpload(device, handle, settings);
}
void HookAddWakeUp(AsyncUploadWakeUpCallback callback, void* userData)
{
    if (s_Manager != nullptr)
        s_Manager->AddWakeUpCallback(callback, userData);
}
void HookRemoveWakeUp(AsyncUploadWakeUpCallback callback, void* userData)
{
    if (s_Manager != nullptr)
        s_Manager->RemoveWakeUpCallback(callback, userData);
}
void HookSignalWakeUp()
{
    if (s_Manager != nullptr)
        s_Manager->SignalWakeUp();
}
const AsyncUploadHooks kHooks = {&HookTimeSlicedUpdate, &HookWaitForUpload, &HookAddWakeUp, &HookRemoveWakeUp,
                                 &HookSignalWakeUp};
} // namespace AsyncUploadManagerCpp

AsyncUploadManager::AsyncUploadManager(AsyncUploadReader* reader, MemLabelId label)
    : m_Reader(reader != nullptr ? reader : &AsyncUploadManagerCpp::s_EngineReader), m_Label(label)
{
    m_CommandQueue = CreateAtomicQueue(label);
    m_ReadyQueue = CreateAtomicQueue(label);
    m_DeferredQueue = CreateAtomicQueue(label);
    for (ReadSlot& slot : m_Slots)
    {
        slot.owner = this;
        slot.m_Callback = &AsyncUploadManager::OnReadDone;
    }
    for (int32_t i = 0; i < kPreallocatedCount; ++i)
    {
        m_CommandFreeList.Push(&QUARN_NEW(AsyncUploadCommand, label)->freeNode);
        m_NodeFreeList.Push(QUARN_NEW(AtomicNode, label));
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Commands still queued or ready hold nodes; their commands are freed with the free list below
    // only when they came back, so every node's command is collected first.
    for (AtomicQueue* queue : {m_CommandQueue, m_ReadyQueue, m_DeferredQueue})
        while (AtomicNode* node = queue->Dequeue())
        {
            QUARN_DELETE(AsyncUploadManagerCpp::CommandOf(node), m_Label);
            QUARN_DELETE(node, m_Label);
        }
    for (AtomicNode* node : {m_WaitingCommand, m_ContinuingCommand})
        if (node != nullptr)
        {
            QUARN_DELETE(AsyncUploadManagerCpp::CommandOf(node), m_Label);
            QUARN_DELETE(node, m_Label);
        }
    while (AtomicNode* node = m_CommandFreeList.Pop())
        QUARN_DELETE(reinterpret_cast<AsyncUploadCommand*>(node), m_Label);
    while (AtomicNode* node = m_NodeFreeList.Pop())
        QUARN_DELETE(node, m_Label);
    DestroyAtomicQueue(m_CommandQueue, m_Label);
    DestroyAtomicQueue(m_ReadyQueue, m_Label);
    DestroyAtomicQueue(m_DeferredQueue, m_Label);
    QUARN_DELETE(m_Ring, m_Label);
}

// A recycled command comes with its old fields and version. QueueUploadCommand overwrites the
// fields but must leave the version alone, or old handles could match again.
AsyncUploadCommand* AsyncUploadManager::TakeCommand()
{
    static_assert(offsetof(AsyncUploadCommand, freeNode) == 0, "the free list links commands by their first member");
    if (AtomicNode* node = m_CommandFreeList.Pop())
        return reinterpret_cast<AsyncUploadCommand*>(node);
    return QUARN_NEW(AsyncUploadCommand, m_Label);
}

AtomicNode* AsyncUploadManager::TakeNode(AsyncUploadCommand& command)
{
    AtomicNode* node = m_NodeFreeList.Pop();
    if (node == nullptr)
        node = QUARN_NEW(AtomicNode, m_Label);
    node->SetNext(nullptr);
    node->SetData(0, &command);
    return node;
}

void AsyncUploadManager::ReturnNode(AtomicNode* node)
{
    node->SetData(0, nullptr);
    m_NodeFreeList.Push(node);
}

AsyncUploadCallbackData AsyncUploadManager::DataOf(const AsyncUploadCommand& command) const
{
    AsyncUploadCallbackData data;
    data.userData = command.callbacks.userData;
    data.buffer = command.buffer;
    data.readSize = command.readSize;
    data.extra = command.extra;
    data.extraSize = command.extraSize;
    return data;
}

AsyncUploadRequestHandle AsyncUploadManager::QueueUploadCommand(const char* path, uint32_t fileOffset, uint32_t readSize,
                                                         uint32_t extraSize, const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadCommand* command = TakeCommand();
    command->path = path;
    command->fileOffset = fileOffset;
    command->readSize = readSize;
    command->extraSize = extraSize;
    command->totalSize = readSize + extraSize;
    command->callbacks = callbacks;
    command->buffer = nullptr;
    command->extra = nullptr;
    AtomicNode* node = TakeNode(*command);
    // Only a command never used before has version 0, which becomes 1; for a recycled one the
    // exchange fails and the version stays. So the first handle holds 1, the finish moves the
    // command to 2, and its next handle holds 2.
    uint64_t expected = 0;
    command->state.version.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    AsyncUploadRequestHandle handle;
    handle.command = command;
    // Read before the command is queued: afterwards another thread may finish it, and the handle
    // would take the version of a later use.
    handle.version = command->state.version.load(std::memory_order_acquire);
    // Both counts rise before other threads can see the command, so a quick finish cannot take
    // them below zero.
    m_PendingCount.fetch_add(1, std::memory_order_acq_rel);
    m_UnfinishedCount.fetch_add(1, std::memory_order_acq_rel);
    m_CommandQueue->Enqueue(node);
    IssueCommands();
    return handle;
}

bool AsyncUploadManager::IsDone(const AsyncUploadRequestHandle& handle)
{
    return handle.command == nullptr || handle.command->state.version.load(std::memory_order_acquire) != handle.version;
}

// Lets one thread at a time run IssueLoop without a lock: the one that raises the counter from 0.
// If two more calls come during its first run, the counter is 3, the subtractions return 3, 2 and
// 1, and the loop runs three times, so a command queued late in a run is not missed.
void AsyncUploadManager::IssueCommands()
{
    if (m_IssueCounter.fetch_add(1, std::memory_order_acq_rel) != 0)
        return; // the runner sees the increment and loops again
    do
        IssueLoop();
    while (m_IssueCounter.fetch_sub(1, std::memory_order_acq_rel) > 1);
}

void AsyncUploadManager::IssueLoop()
{
    // Before the first update the size is unknown, so commands stay queued; that update issues
    // them at its end.
    if (m_BufferSize.load(std::memory_order_acquire) == kBufferSizeUnset)
        return;
    for (;;)
    {
        // The command that found no room last time goes first, so a large one is not overtaken by
        // smaller ones queued behind it.
        AtomicNode* node = m_WaitingCommand;
        m_WaitingCommand = nullptr;
        if (node == nullptr)
            node = m_CommandQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadCommand& command = *AsyncUploadManagerCpp::CommandOf(node);
        // With nothing to read, the command takes no slot and no block, its callbacks get null
        // buffers, and the read callback runs on the issuing thread.
        if (command.readSize == 0)
        {
            ReturnNode(node);
            PrepareUpload(command);
            continue;
        }
        if (!IssueRead(command))
        {
            m_WaitingCommand = node;
            break;
        }
        // After a successful IssueRead only the node may be touched: the read may be complete
        // already and the command recycled.
        ReturnNode(node);
    }
    ReleaseEmptyRing();
}

// Frees the ring when no block is in use, unless it is persistent and has exactly the configured
// size. A ring enlarged for one big command, or made before the setting changed, goes here and a
// later IssueRead makes a new one.
void AsyncUploadManager::ReleaseEmptyRing()
{
    QueueAllocator* ring = nullptr;
    {
        Mutex::AutoLock lock(m_RingMutex);
        if (m_Ring == nullptr || !m_Ring->IsEmpty())
            return;
        const uint64_t configured =
            static_cast<uint64_t>(std::max(m_BufferSize.load(std::memory_order_acquire), 0)) * AsyncUploadManagerCpp::kMegabyte;
        if (m_PersistentBuffer.load(std::memory_order_acquire) && m_Ring->GetCapacity() == configured)
            return;
        ring = m_Ring;
        m_Ring = nullptr;
    }
    QUARN_DELETE(ring, m_Label);
}

// A false return comes before the command or a slot has changed, so IssueLoop can try the same
// command again.
bool AsyncUploadManager::IssueRead(AsyncUploadCommand& command)
{
    using namespace AsyncUploadManagerCpp;
    ReadSlot* slot = nullptr;
    {
        // The slot found stays idle after the lock is dropped: only this function takes slots, on
        // one thread at a time, and other threads only give them back.
        Mutex::AutoLock lock(m_SlotMutex);
        for (ReadSlot& candidate : m_Slots)
            if (candidate.idle)
            {
                slot = &candidate;
                break;
            }
    }
    if (slot == nullptr)
        return false;
    uint8_t* block = nullptr;
    {
        Mutex::AutoLock lock(m_RingMutex);
        const uint64_t configured =
            static_cast<uint64_t>(m_BufferSize.load(std::memory_order_acquire)) * kMegabyte;
        const uint64_t needed = BlockSizeOf(command.totalSize);
        // The ring is replaced only while empty, since commands point into it. With 4 MB
        // configured, a command of 6000000 bytes needs 6000008 and gets a ring of that size; while
        // other blocks are in use it must wait.
        if (m_Ring == nullptr || (m_Ring->IsEmpty() && m_Ring->GetCapacity() < needed))
        {
            QUARN_DELETE(m_Ring, m_Label);
            const uint64_t capacity = std::max(configured, needed);
            m_Ring = capacity <= UINT32_MAX ? QUARN_NEW_ARGS(QueueAllocator, m_Label, static_cast<uint32_t>(capacity), m_Label)
                                            : nullptr;
        }
        if (m_Ring != nullptr)
            block = static_cast<uint8_t*>(m_Ring->Allocate(command.totalSize));
    }
    if (block == nullptr)
        return false;
    command.buffer = block;
    command.extra = command.extraSize != 0 ? block + command.readSize : nullptr;
    {
        Mutex::AutoLock lock(m_SlotMutex);
        slot->idle = false;
        slot->command = &command;
        slot->m_Path = command.path;
        slot->m_Buffer = block;
        slot->m_Size = command.readSize;
        slot->m_Offset = command.fileOffset;
        slot->m_ReadCommands = nullptr;
        slot->m_ReadCommandCount = 0;
        slot->m_Skip.store(false, std::memory_order_relaxed);
        slot->m_Status.store(AsyncReadStatus::InProgress, std::memory_order_release);
    }
    // Called without m_SlotMutex, which OnReadDone takes: the reader may complete the request
    // before this call returns.
    m_Reader->Request(*slot);
    return true;
}

void AsyncUploadManager::OnReadDone(AsyncReadRequest& request, AsyncReadStatus status)
{
    ReadSlot& slot = static_cast<ReadSlot&>(request);
    AsyncUploadManager& self = *slot.owner;
    AsyncUploadCommand& command = *slot.command;
    if (status == AsyncReadStatus::Done)
        self.PrepareUpload(command);
    else
    {
        // The block is released right after this call and the returned fence is ignored, so on
        // failure the callback must not leave jobs working on the buffer.
        if (command.callbacks.read != nullptr)
            command.callbacks.read(false, self.DataOf(command));
        self.FreeBlock(command);
        // The version moves before the signal, so a device thread woken in WaitForUpload finds the
        // command done.
        self.FinishCommand(command);
        self.SignalWakeUp();
        self.m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
    }
    // The slot turns idle last, as until then the request is still in use here. The command is
    // left alone: the device thread may have finished and recycled it by now.
    Mutex::AutoLock lock(self.m_SlotMutex);
    slot.command = nullptr;
    slot.m_Path.clear();
    slot.m_Buffer = nullptr;
    slot.idle = true;
}

// Runs the read callback and queues the command for upload, at once if no job is left to wait for,
// else from a job that depends on the callback's fence, so no thread blocks.
void AsyncUploadManager::PrepareUpload(AsyncUploadCommand& command)
{
    JobFence fence;
    if (command.callbacks.read != nullptr)
        fence = command.callbacks.read(true, DataOf(command));
    AtomicNode* node = TakeNode(command);
    if (!fence.HasJob() || IsFenceDone(fence))
        MakeReady(node);
    else
    {
        node->SetData(1, this);
        JobFence after;
        ScheduleJobDepends(after, &AsyncUploadManager::FinishPreparedJob, node, fence);
    }
    // m_PendingCount covers a command up to here, from queueing to the read callback;
    // m_UnfinishedCount runs on to FinishCommand.
    m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
}

void AsyncUploadManager::FinishPreparedJob(void* userData)
{
    auto* node = static_cast<AtomicNode*>(userData);
    auto* self = static_cast<AsyncUploadManager*>(node->GetData(1));
    node->SetData(1, nullptr);
    self->MakeReady(node);
}

void AsyncUploadManager::MakeReady(AtomicNode* node)
{
    m_ReadyQueue->Enqueue(node);
    SignalWakeUp();
}

void AsyncUploadManager::FreeBlock(AsyncUploadCommand& command)
{
    if (command.buffer == nullptr)
        return;
    Mutex::AutoLock lock(m_RingMutex);
    if (m_Ring != nullptr)
        m_Ring->Release(command.buffer);
    command.buffer = nullptr;
    command.extra = nullptr;
}

void AsyncUploadManager::FinishCommand(AsyncUploadCommand& command)
{
    // The count falls before the version moves, so a client that sees its handle done sees the
    // lower count too. The push is last: from then on another thread may take the command.
    m_UnfinishedCount.fetch_sub(1, std::memory_order_acq_rel);
    command.state.version.fetch_add(1, std::memory_order_acq_rel);
    m_CommandFreeList.Push(&command.freeNode);
}

void AsyncUploadManager::AsyncUploadTimeSlicedUpdate(GfxDevice& device, int32_t timeSliceMilliseconds,
                                                     const AsyncUploadSettings& settings)
{
    m_BufferSize.store(settings.bufferSizeMegabytes, std::memory_order_release);
    m_PersistentBuffer.store(settings.persistentBuffer, std::memory_order_release);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::microseconds(static_cast<int64_t>(timeSliceMilliseconds) * 1000);
    bool finishedAny = false;
    // The budget is checked between callbacks, not inside them, so a long one can overrun it. A
    // slice of 0 runs no callback but still issues reads.
    while (Clock::now() - start < budget)
    {
        AtomicNode* node = m_ContinuingCommand != nullptr ? m_ContinuingCommand : m_ReadyQueue->Dequeue();
        m_ContinuingCommand = nullptr;
        if (node == nullptr)
            break;
        AsyncUploadCommand& command = *AsyncUploadManagerCpp::CommandOf(node);
        // A missing callback counts as finished, and so does an answer other than the two tested
        // below.
        const int32_t result = command.callbacks.upload != nullptr ? command.callbacks.upload(device, DataOf(command))
                                                                   : kAsyncUploadFinished;
        if (result == kAsyncUploadAgainNow)
        {
            m_ContinuingCommand = node;
            SignalWakeUp();
        }
        else if (result == kAsyncUploadAtNextUpdate)
        {
            // Kept out of the ready queue, or this loop would call the command again within the
            // same update.
            m_DeferredQueue->Enqueue(node);
            SignalWakeUp();
        }
        else
        {
            FreeBlock(command);
            ReturnNode(node);
            FinishCommand(command);
            finishedAny = true;
        }
    }
    while (AtomicNode* node = m_DeferredQueue->Dequeue())
        m_ReadyQueue->Enqueue(node);
    // Comes after the uploads because the blocks they freed may make room for the waiting command.
    IssueCommands();
    // Every command left waits for other threads (the reader, jobs, the device's fills): on a core
    // they share, those threads go first.
    if (!finishedAny && m_UnfinishedCount.load(std::memory_order_acquire) > 0)
        CurrentThread::Yield();
}

// Runs updates on the calling thread until the handle is done, so callbacks of other ready
// commands run here too. It sleeps only when no command is ready or continuing.
void AsyncUploadManager::WaitForUpload(GfxDevice& device, const AsyncUploadRequestHandle& handle,
                                       const AsyncUploadSettings& settings)
{
    while (!IsDone(handle))
    {
        AsyncUploadTimeSlicedUpdate(device, kWaitStepMilliseconds, settings);
        if (IsDone(handle))
            return;
        if (m_ContinuingCommand != nullptr)
            continue;
        AtomicNode* peek = m_ReadyQueue->Dequeue();
        if (peek != nullptr)
        {
            m_ReadyQueue->Enqueue(peek); // not empty: straight to the next step
            continue;
        }
        if (GetUncheckedRealGfxDevice() == &device)
            m_WakeUpCallbacks.Invoke();
        // The semaphore keeps a signal sent since the look at the queue, so none is lost; a stale
        // one costs one more turn of the loop.
        m_WakeUp.WaitForSignal();
    }
}

// Compares the text of the path, not the pointer. A command still in the queue holds no slot and
// is not seen here.
bool AsyncUploadManager::IsReadingPath(const char* path)
{
    if (m_PendingCount.load(std::memory_order_acquire) <= 0)
        return false;
    Mutex::AutoLock lock(m_SlotMutex);
    for (const ReadSlot& slot : m_Slots)
        if (!slot.idle && std::strcmp(slot.m_Path.c_str(), path) == 0)
            return true;
    return false;
}

void AsyncUploadManager::CloseFile(const char* path)
{
    if (path == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(IsReadingPath(path),
                              Format("AsyncUploadManager: Failed to close file %s. Ensure all async operations are "
                                     "complete before unloading bundles.",
                                     path)
                                  .c_str());
    m_Reader->CloseCachedFile(core::string(path));
}

void AsyncUploadManager::SignalWakeUp()
{
    m_WakeUp.Signal();
}

void AsyncUploadManager::AddWakeUpCallback(AsyncUploadWakeUpCallback callback, void* userData)
{
    m_WakeUpCallbacks.Register(callback, userData);
}

void AsyncUploadManager::RemoveWakeUpCallback(AsyncUploadWakeUpCallback callback, void* userData)
{
    m_WakeUpCallbacks.Unregister(callback, userData);
}

uint32_t AsyncUploadManager::GetRingCapacity()
{
    Mutex::AutoLock lock(m_RingMutex);
    return m_Ring != nullptr ? m_Ring->GetCapacity() : 0;
}

// --- the process-wide manager ---

AsyncUploadManager* GetAsyncUploadManager()
{
    return AsyncUploadManagerCpp::s_Manager;
}

void InitializeAsyncUploadManager(AsyncUploadReader* reader)
{
    using namespace AsyncUploadManagerCpp;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW_ARGS(AsyncUploadManager, kMemGfxDevice, reader);
    AsyncTextureUpload::Initialize();
    SetAsyncUploadHooks(&kHooks);
    GetPlayerLoopStepTable().callbacks[kInitializationAsyncUploadTimeSlicedUpdate] = &AsyncUploadTimeSlicedUpdateStep;
}

void CleanupAsyncUploadManager()
{
    using namespace AsyncUploadManagerCpp;
    if (s_Manager == nullptr)
        return;
    if (GetPlayerLoopStepTable().callbacks[kInitializationAsyncUploadTimeSlicedUpdate] == &AsyncUploadTimeSlicedUpdateStep)
        GetPlayerLoopStepTable().callbacks[kInitializationAsyncUploadTimeSlicedUpdate] = nullptr;
    // The hooks go first: s_Manager is cleared only after the destructor, so their null checks
    // would not stop a call during it.
    SetAsyncUploadHooks(nullptr);
    QUARN_DELETE(s_Manager, kMemGfxDevice);
    s_Manager = nullptr;
    AsyncTextureUpload::Cleanup();
}

void RegisterAsyncUploadManagerStatics()
{
    using namespace AsyncUploadManagerCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (registry.Contains(s_Node))
        return;
    InitCleanupRegistry::Add(
        s_Node, [](void*) { InitializeAsyncUploadManager(); }, [](void*) { CleanupAsyncUploadManager(); },
        kManagerOrder, nullptr);
}

AsyncUploadSettings GetCurrentAsyncUploadSettings(int32_t& timeSliceMilliseconds)
{
    AsyncUploadSettings settings;
    timeSliceMilliseconds = AsyncUploadManagerCpp::kDefaultTimeSliceMilliseconds;
    if (QualitySettings* quality = GetQualitySettingsPtr())
    {
        const QualitySetting& current = quality->GetCurrent();
        settings.bufferSizeMegabytes = current.asyncUploadBufferSize;
        settings.persistentBuffer = current.asyncUploadPersistentBuffer;
        timeSliceMilliseconds = current.asyncUploadTimeSlice;
    }
    return settings;
}

// Null and objects other than meshes give an empty handle, which IsDone reports as done.
AsyncUploadRequestHandle GetAsyncUploadHandle(const Object* object)
{
    if (object != nullptr && object->Is<Mesh>())
        return static_cast<const Mesh*>(object)->GetAsyncUploadHandle();
    return AsyncUploadRequestHandle{};
}

void AsyncUploadTimeSlicedUpdateStep()
{
    // Without an unfinished command there is nothing to slice: a frame asks nothing of the device
    // (the threaded client would hand the call to the main thread every frame). Commands already
    // read still count, so their upload callbacks run in the next frames.
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // While nothing is unfinished, this step passes no settings on; a changed buffer size reaches
    // the manager with the next command.
    if (GetQualitySettingsPtr() == nullptr || !IsGfxDevice() || manager == nullptr ||
        manager->GetUnfinishedCount() <= 0)
        return;
    int32_t timeSlice = 0;
    const AsyncUploadSettings settings = GetCurrentAsyncUploadSettings(timeSlice);
    GetGfxDevice().ProcessAsyncUploads(timeSlice, settings);
}
