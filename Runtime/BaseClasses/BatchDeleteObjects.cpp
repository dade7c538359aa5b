/*
 * Objects are destroyed in two steps: unregistered on the committing thread, then destructed and
 * freed, by the background thread if it runs. CreateBatchDelete reserves pointer slots, in the
 * stream behind a count or in a temporary array. The caller fills them and CommitBatchDelete
 * unregisters the objects, then submits the slots or frees everything itself. The count goes into
 * the stream at creation, so a reserved batch must be committed even if few slots were used. A
 * count of 0 is kept for ending the thread.
 */
#include "Runtime/BaseClasses/BatchDeleteObjects.h"

#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PersistentObjectHooks.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <new>

namespace BatchDeleteObjectsLocal
{
// The stream holds at least one whole batch (8-byte count slot plus 256 pointers) many times over.
constexpr uint32_t kSmallStreamSize = 0x40000;
// With 8-byte pointers a full batch takes 8 + 256 * 8 = 2056 bytes, so this size holds 510 of them
// and the small one 127.
constexpr uint32_t kLargeStreamSize = 0x100000;
constexpr unsigned kLargeMemoryMB = 2048;

// Before the persistent manager's locks and the registry mutex (ObjectRegistry.h, the lock order).
Mutex s_CollectionLock;
Thread* s_Thread = nullptr;              // main thread
// Also the switch between the two routes: CreateBatchDelete uses the local array while this is
// null.
ThreadedStreamBuffer* s_Stream = nullptr; // written by the main thread, read by s_Thread
void (*s_CommitObserver)(uint32_t) = nullptr;

void* BatchDeleteThreadMain(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
            break;
        // Size and alignment must match those in CreateBatchDelete, so that reader and writer step
        // through the stream alike.
        Object* const* objects =
            static_cast<Object* const*>(stream.GetReadDataPointer(count * sizeof(Object*), alignof(Object*)));
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr)
                DeleteObjectMemory(objects[i]);
        // Released only after the loop, since objects points into the stream's own memory.
        stream.ReleaseRead();
    }
    stream.ReleaseRead();
    return nullptr;
}
} // namespace BatchDeleteObjectsLocal

Mutex& GetUnloadUnusedAssetsMutex()
{
    return BatchDeleteObjectsLocal::s_CollectionLock;
}

void SetBatchDeleteCommitObserver(void (*observer)(uint32_t count))
{
    BatchDeleteObjectsLocal::s_CommitObserver = observer;
}

bool IsBatchDeleteThreadRunning()
{
    return BatchDeleteObjectsLocal::s_Thread != nullptr;
}

BatchDelete CreateBatchDelete(uint32_t requested)
{
    using namespace BatchDeleteObjectsLocal;
    BatchDelete batch;
    // At least one slot: a count of 0 in the stream ends the thread.
    batch.reservedCount = std::clamp(requested, 1u, kMaxBatchDeleteObjects);
    const uint32_t bytes = batch.reservedCount * sizeof(Object*);
    if (s_Stream != nullptr)
    {
        // Writes the reserved number, not the number finally used, which is not known yet. These
        // slots lie in the stream, so the batch has to be committed before StopBatchDeleteThread
        // destroys it.
        s_Stream->WriteValueType<uint32_t>(batch.reservedCount);
        batch.objects = static_cast<Object**>(s_Stream->GetWriteDataPointer(bytes, alignof(Object*)));
    }
    else
    {
        // Remembered in the batch, so a batch begun before the thread started is still freed
        // locally at commit.
        batch.local = true;
        batch.objects = static_cast<Object**>(
            AllocateWithLabel(std::max<uint32_t>(bytes, sizeof(Object*)), kMemTempAlloc, alignof(Object*), __FILE__,
                              __LINE__));
    }
    return batch;
}

void AddToBatchDelete(BatchDelete& batch, Object* object)
{
    if (object == nullptr)
        return;
    // Destroyed, not unloaded: the file must not hand this ID out again as a loadable object.
    const PersistentObjectHooks* hooks = GetPersistentObjectHooks();
    if (object->IsPersistent() && hooks != nullptr && hooks->makeObjectUnpersistent != nullptr)
        hooks->makeObjectUnpersistent(object->GetInstanceID(), 1);
    // Also true for a default or just committed batch, where both are 0: the commit returns at
    // once because there are no slots, and a new batch is begun.
    if (batch.count == batch.reservedCount)
    {
        CommitBatchDelete(batch);
        batch = CreateBatchDelete(kMaxBatchDeleteObjects);
    }
    batch.objects[batch.count++] = object;
}

void CommitBatchDelete(BatchDelete& batch)
{
    using namespace BatchDeleteObjectsLocal;
    if (batch.objects == nullptr)
        return;
    {
        // Not under the registry mutex: unregistration runs each object's destroy callbacks, which
        // may destroy loaded assets or commit batches of their own (ObjectRegistry.h, the lock order).
        Mutex::AutoLock collection(s_CollectionLock);
        for (uint32_t i = 0; i < batch.count; ++i)
            if (batch.objects[i] != nullptr)
                UnregisterObject(batch.objects[i]);
        // The thread reads all reserved slots. With 10 used of 256, the other 246 must be null so
        // that it skips them instead of reading leftover bytes as pointers.
        for (uint32_t i = batch.count; i < batch.reservedCount; ++i)
            batch.objects[i] = nullptr;
    }
    // Runs after the collection lock is released and before the objects' memory is handed over or
    // freed.
    if (s_CommitObserver != nullptr)
        s_CommitObserver(batch.count);
    if (batch.local)
    {
        for (uint32_t i = 0; i < batch.count; ++i)
            if (batch.objects[i] != nullptr)
                DeleteObjectMemory(batch.objects[i]);
        FreeWithLabel(batch.objects, kMemTempAlloc);
    }
    else
    {
        s_Stream->SubmitWrite();
    }
    // Back to the empty state, so a second commit does nothing.
    batch = BatchDelete();
}

void DeleteObjectsBatched(const int32_t* instanceIDs, size_t count)
{
    size_t next = 0;
    while (next < count)
    {
        // The limit keeps the cast from cutting off high bits. At least one ID is left here, so
        // the reservation never exceeds what remains: 600 IDs give batches of 256, 256 and 88.
        BatchDelete batch = CreateBatchDelete(static_cast<uint32_t>(std::min<size_t>(count - next, UINT32_MAX)));
        // IDs are looked up batch by batch, after the previous batch was unregistered. Those that
        // find nothing leave a null slot, which the commit skips.
        for (uint32_t i = 0; i < batch.reservedCount; ++i)
            batch.objects[i] = FindLiveObject(instanceIDs[next++]);
        batch.count = batch.reservedCount;
        CommitBatchDelete(batch);
    }
}

void StartBatchDeleteThread()
{
    using namespace BatchDeleteObjectsLocal;
    if (s_Thread != nullptr)
        return;
    const uint32_t size = GetPhysicalMemoryMB() < kLargeMemoryMB ? kSmallStreamSize : kLargeStreamSize;
    // Built before the thread, which receives it as its argument.
    s_Stream = new (AllocateWithLabel(sizeof(ThreadedStreamBuffer), kMemManager, alignof(ThreadedStreamBuffer),
                                      __FILE__, __LINE__)) ThreadedStreamBuffer(ThreadedStreamBuffer::Mode::Circular,
                                                                                size, kMemManager);
    s_Thread = new (AllocateWithLabel(sizeof(Thread), kMemManager, alignof(Thread), __FILE__, __LINE__)) Thread();
    s_Thread->SetName("BatchDeleteObjects");
    s_Thread->SetPriority(ThreadPriority::BelowNormal);
    s_Thread->Run(&BatchDeleteThreadMain, s_Stream);
}

void StopBatchDeleteThread()
{
    using namespace BatchDeleteObjectsLocal;
    if (s_Thread == nullptr)
        return;
    // Written behind every submitted batch, so the thread reaches it last.
    s_Stream->WriteValueType<uint32_t>(0);
    s_Stream->SubmitWrite();
    s_Thread->WaitForExit(false);
    // Placement new needs an explicit destructor call, then a free with the same label. The stream
    // follows only after the join, as the thread reads from it until it exits.
    s_Thread->~Thread();
    FreeWithLabel(s_Thread, kMemManager);
    s_Thread = nullptr;
    s_Stream->~ThreadedStreamBuffer();
    FreeWithLabel(s_Stream, kMemManager);
    s_Stream = nullptr;
}
