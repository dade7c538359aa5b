#pragma once
// The preload manager runs every asynchronous loading and unloading operation of the player. One
// instance (GetPreloadManager), created on first use, released at the player's final clean-up.
// Threads: AddToQueue and HasPendingOperations from any thread; everything else on the main thread.
// The thread starts lazily, at the first update that finds queued work.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PreloadManagerOperation;

class PreloadManager
{
public:
    // UpdatePreloadingSingleStep flags.
    static constexpr uint32_t kStopping = 1;     // do not start the thread; complete held activations
    static constexpr uint32_t kBlockingWait = 2; // complete held activations
    static constexpr int32_t kBlockingWaitBudgetMs = 16;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: takes a reference and queues the operation; wakes a running thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame step: the budget by the thread's priority level, then `preloadingTick` (false). The
    // main thread integrates operations in the order their work started: time-sliced steps within the
    // per-frame budget while the thread still loads, then one final step, after which the operation is
    // done and its completion runs.
    void UpdatePreloading();
    // At most one operation completed (true when one was).
    bool UpdatePreloadingSingleStep(uint32_t flags, int32_t budgetMilliseconds);
    // Returns once both queues are empty; the loading thread runs at a raised priority meanwhile. A
    // step that completes nothing steps again at once when the next operation's thread work is done,
    // else after the thread finishes an operation's work, or kNothingDoneWaitMs at most.
    void WaitForAllAsyncOperationsToComplete();
    static constexpr int32_t kNothingDoneWaitMs = 11;
    bool HasPendingOperations();
    // Finishes operations already taken (held activations too), joins the thread, and drops the
    // never-started ones after cleaning up their coroutines. The thread is never restarted.
    void Stop();

    // Level 0 -> 2 ms, 1 -> 4, 2 -> 10, 3 -> 4, 4 -> 50, others 4.
    static int32_t BudgetForPriority(ThreadPriority level);
    int32_t GetIntegrationBudget() const { return BudgetForPriority(m_Thread.GetPriority()); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Any thread: Stop has begun, and the thread takes no further operation.
    bool IsStopping() const { return m_Thread.IsQuitSignaled(); }
    // Tests: holds the loading thread before its next operation while locked.
    Mutex& GetSuspensionMutex() { return m_SuspensionMutex; }

private:
    friend void PreloadManager_StartThread(uint32_t flags);
    static void* ThreadEntry(void* userData);
    void StartThread(uint32_t flags);
    PreloadManagerOperation* PopNextOperation();
    // Whether the head of the integration queue has its thread work done.
    bool NextIntegrationHasItsThreadWork();
    void ProcessSingleOperation();

    // "Loading.PreloadManager": takes queued operations one at a time, highest priority first (ties in
    // queue order), and runs their Perform.
    Thread m_Thread;
    Semaphore m_WorkSemaphore;        // one signal per queued operation, and one at stop
    Semaphore m_IntegrationSemaphore; // an operation that holds the thread was integrated
    Semaphore m_WorkDoneSemaphore;    // one signal per operation whose thread work is done
    Mutex m_QueueMutex;               // guards both queues
    Mutex m_SuspensionMutex;          // taken and released by the thread before each operation
    dynamic_array<PreloadManagerOperation*> m_Queue;            // m_QueueMutex; one reference each
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue; // m_QueueMutex; head integrates next
    void* m_ScriptDomain = nullptr;   // handed to the thread at start
    bool m_Stopped = false;           // main thread
};

// Created on first use (the thread not started).
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// Stops and destroys the manager; the player's final clean-up.
void ReleasePreloadManager();
// Stops the manager when it exists; the player's quit.
void StopPreloadManager();
// Starts the loading thread unless it runs, the queue is empty or flag kStopping is set.
void PreloadManager_StartThread(uint32_t flags);

// Orders a preload list for loading: scripts first, then by file and position in the file. With
// onlyScripts the list keeps only the scripts.
void SortPreloadList(dynamic_array<int32_t>& instanceIDs, bool onlyScripts);
