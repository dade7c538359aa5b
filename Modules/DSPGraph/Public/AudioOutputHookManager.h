#pragma once
// The script audio output jobs attached to the audio output. The main thread queues add and remove
// commands by handle; the consumer (the mixing side, or the calling thread in synchronous mode)
// applies them, initialising a job when it is added and sending a removed one back, where the main
// thread disposes it and reports the allocations it left. At the engine's teardown events every job
// is removed and disposed and every DSP graph cleared.
//
// Threads: QueueAdd, QueueRemove, DisposeRemovedJobs, RemoveAllJobsAndWait and OnTeardown on the main
// thread; ProcessCommands and MixJobs on the one consumer.
#include "Modules/DSPGraph/Public/AudioJobCall.h"
#include "Modules/DSPGraph/Public/DSPHandle.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <cstdint>
#include <vector>

class AtomicQueue;

enum class OutputJobCommand : int64_t
{
    kAdd = 0,
    kRemove = 1,
    kRemoveAll = 2,
};

struct OutputJobEntry
{
    const JobReflectionData* reflection = nullptr; // null marks a free entry
    void* jobData = nullptr;
    JobAllocation* allocations = nullptr;
    uint64_t reserved = 0;
    HandleSlot* slot = GetEmptyHandleSlot();
    int32_t version = -1;
};

class AudioOutputHookManager
{
public:
    AudioOutputHookManager();
    ~AudioOutputHookManager();
    AudioOutputHookManager(const AudioOutputHookManager&) = delete;
    AudioOutputHookManager& operator=(const AudioOutputHookManager&) = delete;

    // A handle for a job to add; the job data (audio label) passes to the manager with the add.
    DSPHandle AllocateHandle() { return m_Handles.Allocate(); }
    void QueueAdd(const DSPHandle& handle, const JobReflectionData* reflection, void* jobData);
    void QueueRemove(const DSPHandle& handle);
    // Queues an arbitrary command kind (unknown kinds are logged by the consumer).
    void QueueCommand(int64_t kind, void* payload);

    void ProcessCommands();
    void DisposeRemovedJobs();
    void RemoveAllJobsAndWait();
    void OnTeardown();
    // Runs every job once for the mix with context (selector kExecuteNode).
    void MixJobs(void* context);

    // Off, RemoveAllJobsAndWait waits for the mixing side instead of applying the commands itself.
    void SetSynchronous(bool synchronous) { m_Synchronous = synchronous; }
    const std::vector<OutputJobEntry>& GetJobs() const { return m_Jobs; }

private:
    void AddJobInternal(const DSPHandle& handle, const JobReflectionData* reflection, void* jobData);
    void RemoveJobInternal(const DSPHandle& handle);
    void RemoveJobAt(size_t index);
    AtomicNode* AllocateNode();
    void RecycleNode(AtomicNode* node);
    static void OnTeardownCallback();

    std::vector<OutputJobEntry> m_Jobs;
    AtomicQueue* m_Commands;
    AtomicQueue* m_Disposals;
    AtomicQueue* m_NodePool;
    ConcurrentFreeList m_Handles;
    uint64_t m_Context[4] = {0, 0, 0, 0};
    Semaphore m_Done;
    bool m_Synchronous = true;
};

// The engine's manager, created at initialisation; null before and after.
AudioOutputHookManager* GetAudioOutputHookManager();
void CreateAudioOutputHookManager();
void DestroyAudioOutputHookManager();
