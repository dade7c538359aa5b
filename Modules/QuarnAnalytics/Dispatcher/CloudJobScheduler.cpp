#include "Modules/QuarnAnalytics/Dispatcher/CloudJobScheduler.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <future>

namespace QuarnEngine::Analytics
{
namespace CloudJobSchedulerCpp
{
constexpr int kWorkerCount = 1;
// Job-local scratch memory, as every job worker has.
constexpr uint32_t kWorkerScratchBytes = 262144;
// Stored by the queue; no operation reads it.
constexpr uint32_t kQueueFlags = 2;
} // namespace CloudJobSchedulerCpp

CloudJobScheduler::~CloudJobScheduler()
{
    Shutdown();
}

bool CloudJobScheduler::Initialize()
{
    using namespace CloudJobSchedulerCpp;
    if (m_Started)
        return false;
    JobQueue* queue = QUARN_NEW_ARGS(JobQueue, kMemCloudService, kWorkerCount, kWorkerScratchBytes, -1, kQueueFlags,
                                     "CloudJob", "Worker", CloudJobScheduler::kWorkerStackBytes);
    queue->SetWorkerPriority(ThreadPriority::BelowNormal);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue = queue;
        m_Accepting = true;
    }
    m_Started = true;
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunc* function, void* userData)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Queue == nullptr || !m_Accepting)
        return false;
    // Through the group queue and without a dependency: first in, first out.
    m_Queue->ScheduleJobDepends(function, userData, JobFence(), kJobKickViaGroupQueue | kJobNoDefaultDependency);
    return true;
}

bool CloudJobScheduler::WaitForQueuedJobs()
{
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    // First in, first out: this job runs after all that came before it.
    if (!ScheduleJob([](void* promise) { static_cast<std::promise<void>*>(promise)->set_value(); }, &ran))
        return false;
    done.wait();
    return true;
}

bool CloudJobScheduler::Shutdown()
{
    if (!m_Started)
        return false;
    m_Started = false;
    JobQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        queue = m_Queue;
        m_Accepting = false;
    }
    // The drain runs without the lock: a draining job may try to schedule (and is refused).
    queue->Shutdown(JobQueue::kStateFinishAndQuit);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue = nullptr;
    }
    QUARN_DELETE(queue, kMemCloudService);
    return true;
}
} // namespace QuarnEngine::Analytics
