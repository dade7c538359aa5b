/*
 * Drives queued loading operations through two phases. The loading thread pops the
 * highest-priority entry of m_Queue and runs its Perform, while the main thread integrates the
 * head of m_IntegrationQueue, so completion follows the order in which work started. The status
 * carries the hand-over: the thread publishes kThreadWorkDone, and the main thread then removes
 * the operation, integrates it, publishes kDone and drops the queue's reference. m_QueueMutex
 * guards both queues but is not held while an operation's Perform or integration runs. Stop ends
 * all this for good, and SortPreloadList is a separate helper for ordering what a load reads.
 */
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace PreloadManagerCpp
{
// Read and written without a lock, so the creating call and the release must not overlap with
// other uses.
PreloadManager* s_Manager = nullptr;

// Divides as double and narrows last, so large nanosecond counts keep their precision; 2500000
// gives 2.5.
float Milliseconds(uint64_t nanoseconds)
{
    return static_cast<float>(static_cast<double>(nanoseconds) / 1000000.0);
}
} // namespace PreloadManagerCpp

PreloadManager& GetPreloadManager()
{
    using namespace PreloadManagerCpp;
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW(PreloadManager, kMemManager);
    return *s_Manager;
}

// Null before first use and after the release. Callers that must not create a manager just to stop
// or start it use this one.
PreloadManager* GetPreloadManagerPtr()
{
    return PreloadManagerCpp::s_Manager;
}

void ReleasePreloadManager()
{
    using namespace PreloadManagerCpp;
    PreloadManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    // Stops while s_Manager is still set: operations finishing inside Stop may call
    // GetPreloadManager, and a cleared pointer would make that create a second manager.
    manager->Stop();
    s_Manager = nullptr;
    QUARN_DELETE(manager, kMemManager);
}

void StopPreloadManager()
{
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->Stop();
}

void PreloadManager_StartThread(uint32_t flags)
{
    if (PreloadManager* manager = GetPreloadManagerPtr())
        manager->StartThread(flags);
}

PreloadManager::PreloadManager() : m_Queue(kMemManager), m_IntegrationQueue(kMemManager)
{
    m_Thread.SetName("Loading.PreloadManager");
    m_Thread.SetPriority(ThreadPriority::BelowNormal);
}

// Covers a manager destroyed without ReleasePreloadManager; after that function, Stop returns at
// once on m_Stopped.
PreloadManager::~PreloadManager()
{
    Stop();
}

// The main thread's share of a frame follows the loading thread's priority, so changing that
// priority also changes how long UpdatePreloading may take.
int32_t PreloadManager::BudgetForPriority(ThreadPriority level)
{
    switch (static_cast<int>(level))
    {
    case 0:
        return 2;
    case 2:
        return 10;
    case 4:
        return 50;
    default:
        return 4;
    }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // The queue's reference is taken before the entry becomes visible, since the operation may
        // be completed and released by the main thread soon after the lock opens.
        operation->Retain();
        m_Queue.push_back(operation);
    }
    // Signalled after the push, so the woken thread finds the entry. Signals add up while no
    // thread runs, so a thread started later still wakes once per operation queued before it.
    m_WorkSemaphore.Signal();
}

// PopNextOperation moves an entry between the queues under one lock, so an operation changing
// phase is not missed here. It has already left both queues when its IntegrateMainThread runs, so
// this can be false during that call.
bool PreloadManager::HasPendingOperations()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationQueue.empty();
}

void PreloadManager::StartThread(uint32_t flags)
{
    if ((flags & kStopping) != 0 || m_Stopped || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    // Written before Run, which lets the new thread read it without a lock; ThreadEntry clears it
    // once attached.
    m_ScriptDomain = ScriptingGetRootDomain();
    static const BootParameter<uint32_t> s_StackSize("preload-manager-thread-stack-size", 0);
    m_Thread.Run(&ThreadEntry, this, s_StackSize.Get());
}

void* PreloadManager::ThreadEntry(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(manager.m_ScriptDomain));
    manager.m_ScriptDomain = nullptr;
    for (;;)
    {
        manager.m_WorkSemaphore.WaitForSignal();
        // Locked and unlocked at once rather than held through Perform, so a holder can take the
        // mutex while an operation runs and stops only the next one.
        manager.m_SuspensionMutex.Lock();
        manager.m_SuspensionMutex.Unlock();
        // Closing the scope is this thread's safe point: what script code kept alive is let go.
        ScriptingThreadAttachScope scope(nullptr);
        GetGlobalCallbacks().preloadThreadIteration.Invoke();
        // Tested before taking work: after Stop signals quit, what is still in m_Queue is left
        // there for Stop to drop.
        if (manager.m_Thread.IsQuitSignaled())
            break;
        manager.ProcessSingleOperation();
        GetMemoryManager().ThreadFrameMaintenance();
    }
    return nullptr;
}

// Scans the whole queue at each pop, so a priority changed while an operation waits still counts.
// Priorities 0, 5, 5 pick index 1. The queue's reference moves along with the pointer.
PreloadManagerOperation* PreloadManager::PopNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return nullptr;
    size_t best = 0;
    int32_t bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int32_t priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority) // strictly: ties go to the one queued first
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    // Queued for integration before Perform even starts, which lets the main thread integrate in
    // slices while the loading goes on.
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = PopNextOperation();
    if (operation == nullptr)
        return;
    operation->m_ThreadStartTime = NowNanoseconds();
    operation->Perform();
    // Stored before the status is published, as the main thread reads it once it sees
    // kThreadWorkDone.
    operation->m_ThreadWorkTime = NowNanoseconds() - operation->m_ThreadStartTime;
    const bool continues = operation->AllowsThreadToContinue();
    // The operation may be completed and freed by the main thread from here on.
    operation->SetStatus(PreloadManagerOperation::kThreadWorkDone);
    m_WorkDoneSemaphore.Signal();
    if (!continues)
        m_IntegrationSemaphore.WaitForSignal();
}

void PreloadManager::UpdatePreloading()
{
    // One operation that must complete turns this frame into a full wait for all of them, because
    // integration is strictly in queue order and those ahead have to finish first.
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int32_t budget = GetIntegrationBudget();
    int32_t remaining = budget;
    const uint64_t start = NowNanoseconds();
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        // The budget is checked only between steps. With 4 ms, a step ending at 3 ms leaves 1 for
        // the next, and one ending at 4 or later ends the loop; a long IntegrateMainThread can
        // therefore overrun it.
        remaining = budget - static_cast<int32_t>(ElapsedMillisecondsRounded(start));
        if (remaining <= 0)
            break;
    }
    GetGlobalCallbacks().preloadingTick.Invoke(false);
}

bool PreloadManager::UpdatePreloadingSingleStep(uint32_t flags, int32_t budgetMilliseconds)
{
    StartThread(flags & kStopping);
    // No asynchronous GPU upload exists on this host, so there are no upload settings to pass on.
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        // Used after unlocking without an extra reference: the loading thread only appends to this
        // queue, and removal happens on the main thread further down.
        operation = m_IntegrationQueue[0];
    }
    // Read before integrating: an operation that finishes meanwhile is seen at the next step.
    const PreloadManagerOperation::Status status = operation->GetStatus();
    const uint64_t sliceStart = NowNanoseconds();
    const bool integrated = operation->IntegrateTimeSliced(budgetMilliseconds);
    operation->m_TimeSlicedIntegrationTime += NowNanoseconds() - sliceStart;
    if (!integrated)
        return false;
    const bool allowActivation = operation->GetAllowSceneActivation();
    // Having nothing left to integrate is not the end while Perform still runs, as it may produce
    // more.
    if (status != PreloadManagerOperation::kThreadWorkDone)
        return false;
    // A load whose activation is held stays at the head and so holds back everything behind it,
    // until activation is allowed or a blocking wait or stop overrides it.
    if ((flags & (kStopping | kBlockingWait)) == 0 && !allowActivation)
        return false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Removed before the final integration, so a step nested inside IntegrateMainThread does
        // not pick the same operation again.
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    const uint64_t integrateStart = NowNanoseconds();
    operation->IntegrateMainThread();
    const uint64_t integrateTime = NowNanoseconds() - integrateStart;
    // Pairs with the wait in ProcessSingleOperation. Both sides ask AllowsThreadToContinue, so its
    // answer must stay the same for an operation: a missing signal blocks the thread, a spare one
    // lets a later operation through early.
    if (!operation->AllowsThreadToContinue())
        m_IntegrationSemaphore.Signal();
    using PreloadManagerCpp::Milliseconds;
    // The total starts with Perform, not with queuing, and includes frames spent waiting for
    // activation, so it can exceed the sum of the other three.
    operation->SetFinalTiming(Milliseconds(operation->m_ThreadWorkTime), Milliseconds(integrateTime),
                              Milliseconds(operation->m_TimeSlicedIntegrationTime),
                              Milliseconds(NowNanoseconds() - operation->m_ThreadStartTime));
    // Set before the coroutine resumes, so code continued by it already sees IsDone as true.
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCoroutine();
    // May free the operation, so nothing touches it afterwards.
    operation->Release();
    return true;
}

bool PreloadManager::NextIntegrationHasItsThreadWork()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_IntegrationQueue.empty() && m_IntegrationQueue[0]->GetStatus() == PreloadManagerOperation::kThreadWorkDone;
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const ThreadPriority previous = m_Thread.GetPriority();
    m_Thread.SetPriority(ThreadPriority::High);
    // Signals of work done before this wait are seen by its first step.
    m_WorkDoneSemaphore.Reset();
    // Tested again each round, so operations queued by a completing one are waited for too. The
    // steps pass kBlockingWait, without which a load with held activation would keep this loop
    // running forever.
    while (HasPendingOperations())
    {
        // Nothing completed. With the next operation's thread work done, what is left is its
        // integration (the rest of a time slice, a scene's one held step): it steps again at once,
        // after any other thread ready to run. Else the loading thread gets on until it finishes an
        // operation's work (or the time passes, for an operation that waits on other work).
        if (!UpdatePreloadingSingleStep(kBlockingWait, kBlockingWaitBudgetMs))
        {
            if (NextIntegrationHasItsThreadWork())
                Thread::YieldThread();
            else
                m_WorkDoneSemaphore.WaitForSignal(kNothingDoneWaitMs);
        }
        GetGlobalCallbacks().preloadingTick.Invoke(HasPendingOperations());
        if (m_Stopped && !m_Thread.IsRunning())
            break; // never-started operations cannot progress after a stop
    }
    // Also reached through the break, so the per-frame budget goes back to its former level.
    m_Thread.SetPriority(previous);
}

void PreloadManager::Stop()
{
    if (m_Stopped)
        return;
    // Set first, so a nested Stop from an operation completed below returns at once and
    // StartThread refuses to run.
    m_Stopped = true;
    m_Thread.SignalQuit();
    // Wakes a thread asleep on an empty queue. Quit must be signalled before, or the thread could
    // wake, find no work and sleep again.
    m_WorkSemaphore.Signal();
    // Integration goes on while the thread winds down: it may be waiting on m_IntegrationSemaphore
    // for its operation, and joining first would then deadlock.
    for (;;)
    {
        bool integrating = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        if (!UpdatePreloadingSingleStep(kStopping, INT_MAX))
            Thread::Sleep(0.010);
    }
    m_Thread.WaitForExit(false);
    dynamic_array<PreloadManagerOperation*> dropped(kMemManager);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Swapped out so that cancelling and releasing run without the lock held.
        dropped.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : dropped)
    {
        operation->CancelCoroutineAtShutdown();
        operation->Release();
    }
    m_ScriptDomain = nullptr;
}

void SortPreloadList(dynamic_array<int32_t>& instanceIDs, bool onlyScripts)
{
    if (instanceIDs.empty())
        return;
    struct Entry
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t pathID;
        int32_t scriptFlag;
    };
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    GetPersistentManager().GetSerializedTypesAndIdentifiers(instanceIDs, types, identifiers);
    TypeManager* typeManager = GetTypeManagerPtr();
    // If the type is not found, nothing counts as a script, and onlyScripts then empties the list.
    const TypeRecord* scriptType = typeManager != nullptr ? typeManager->FindTypeByName("MonoScript") : nullptr;
    dynamic_array<Entry> entries(kMemTempAlloc);
    entries.reserve(instanceIDs.size());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        const bool isScript = scriptType != nullptr && types[i] == scriptType;
        if (onlyScripts && !isScript)
            continue;
        entries.push_back(Entry{instanceIDs[i], identifiers[i].fileIndex, identifiers[i].pathID, isScript ? -1 : 0});
    }
    // A script in file 3 precedes objects at path IDs 5 and 20 of file 1, which follow in that
    // order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.scriptFlag != b.scriptFlag)
            return a.scriptFlag < b.scriptFlag;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.pathID < b.pathID;
    });
    // Entries never outnumber the input, so this only shrinks or keeps the list, and the loop
    // overwrites each slot.
    instanceIDs.resize_uninitialized(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        instanceIDs[i] = entries[i].instanceID;
}
