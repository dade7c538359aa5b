#pragma once
// Freeing many objects without stalling the frame: the main thread takes each object out of the engine (registry,
// script object, clean-up hooks) in batches of at most 256, and the thread "BatchDeleteObjects" runs their destructors
// and frees their memory. Without the thread (before StartBatchDeleteThread, after StopBatchDeleteThread) a commit
// frees the batch at once.
// The unused-asset collection's mutex (GetUnloadUnusedAssetsMutex) is held by every commit, so a batch from elsewhere
// is never committed while a collection runs. It comes first in the order of the object locks (ObjectRegistry.h): a
// commit takes the registry mutex under it. Threads: batches are begun, filled and committed on the main thread.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstddef>
#include <cstdint>

class Object;

constexpr uint32_t kMaxBatchDeleteObjects = 256;

// One batch being filled: slots in the stream (or in a local array without the thread).
struct BatchDelete
{
    Object** objects = nullptr;
    uint32_t reservedCount = 0;
    uint32_t count = 0;
    bool local = false;
};

// Reserves min(requested, 256) slots.
BatchDelete CreateBatchDelete(uint32_t requested);
// Appends; a full batch is committed first and a new one of 256 begun. A persistent object first
// forgets its file identity.
void AddToBatchDelete(BatchDelete& batch, Object* object);
// Unregisters the batch's objects (under the collection mutex), then hands them to the thread.
void CommitBatchDelete(BatchDelete& batch);

// Destroys the objects with these IDs in batches; IDs that no longer resolve are skipped.
void DeleteObjectsBatched(const int32_t* instanceIDs, size_t count);

// The thread, with a stream of 256 KiB below 2048 MB of physical memory, else 1 MiB.
void StartBatchDeleteThread();
// Ends the thread after it freed everything committed; joins it.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// The unused-asset collection's process-wide lock (recursive: the collection's own commits re-enter).
Mutex& GetUnloadUnusedAssetsMutex();

// Observes each commit's object count (tests, statistics); null removes it. Main thread.
void SetBatchDeleteCommitObserver(void (*observer)(uint32_t count));
