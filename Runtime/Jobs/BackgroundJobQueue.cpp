#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

#include <new>

namespace BackgroundJobQueueImpl
{
// Stored by the queue; no operation reads it.
constexpr uint32_t kQueueFlags = 2;

BackgroundJobQueue* s_Global = nullptr;  // main thread
} // namespace BackgroundJobQueueImpl

struct BackgroundJobQueue::FollowUp
{
    JobFunc* function = nullptr;
    void* userData = nullptr;
};

BackgroundJobQueue::BackgroundJobQueue(int workerCount)
{
    m_Queue = QUARN_NEW_ARGS(JobQueue, kMemJobScheduler, workerCount, kWorkerTempAllocatorSize, -1,
                             BackgroundJobQueueImpl::kQueueFlags, "Background Job", "Worker");
    m_Queue->SetWorkerPriority(ThreadPriority::Low);
    m_MainThreadJobs = CreateAtomicQueue(kMemThread);
    m_FreeNodes = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Shutdown();
    QUARN_DELETE(m_Queue, kMemJobScheduler);
    // Follow-ups that never ran are dropped, not run: their owners are shutting down too.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeNodes->Push(node);
    while (AtomicNode* node = m_FreeNodes->Pop())
    {
        QUARN_DELETE(static_cast<FollowUp*>(node->GetData(0)), kMemThread);
        node->~AtomicNode();
        FreeWithLabel(node, kMemThread);
    }
    DestroyAtomicQueue(m_MainThreadJobs, kMemThread);
    DestroyAtomicStack(m_FreeNodes);
}

void BackgroundJobQueue::Shutdown()
{
    m_Queue->Shutdown(JobQueue::kStateFinishAndQuit);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn, int mode)
{
    return m_Queue->ScheduleJobDepends(function, userData, dependsOn, mode & kJobKickDirect);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunc* function, void* userData)
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
    {
        // Same size and label as the queue's own dummy, which trades places with these nodes.
        void* memory = AllocateWithLabel(sizeof(AtomicNode), kMemThread, alignof(AtomicNode), __FILE__, __LINE__);
        node = new (memory) AtomicNode();
        node->SetData(0, QUARN_NEW(FollowUp, kMemThread));
    }
    FollowUp* followUp = static_cast<FollowUp*>(node->GetData(0));
    followUp->function = function;
    followUp->userData = userData;
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    // The node that comes out carries the record that went in, so the record travels with it to
    // the pool.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        FollowUp* followUp = static_cast<FollowUp*>(node->GetData(0));
        JobFunc* function = followUp->function;
        void* userData = followUp->userData;
        m_FreeNodes->Push(node);
        function(userData);
    }
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return BackgroundJobQueueImpl::s_Global;
}

void CreateBackgroundJobQueue()
{
    if (BackgroundJobQueueImpl::s_Global == nullptr)
        BackgroundJobQueueImpl::s_Global = QUARN_NEW(BackgroundJobQueue, kMemJobScheduler);
}

void DestroyBackgroundJobQueue()
{
    QUARN_DELETE(BackgroundJobQueueImpl::s_Global, kMemJobScheduler);
    BackgroundJobQueueImpl::s_Global = nullptr;
}
