#pragma once
// The one worker thread ("CloudJob.Worker 0", below normal priority) on which the analytics back end
// does all its disk and network work: jobs run one at a time, in the order they were scheduled.
// Initialize and Shutdown on the owner's thread; ScheduleJob from any thread.
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

#include <mutex>

class JobQueue;

namespace QuarnEngine::Analytics
{
class CloudJobScheduler
{
public:
    // The worker's stack: the archive, file-store and upload jobs keep little on it (the transfers run
    // on the web request threads), so they fit even with the sanitizers' larger frames.
    static constexpr uint32_t kWorkerStackBytes = 0x8000;

    CloudJobScheduler() = default;
    ~CloudJobScheduler();
    CloudJobScheduler(const CloudJobScheduler&) = delete;
    CloudJobScheduler& operator=(const CloudJobScheduler&) = delete;

    // False when already started.
    bool Initialize();
    // False, without running the job, when no queue exists (the caller keeps what it handed in).
    bool ScheduleJob(JobFunc* function, void* userData);
    // Any thread but the worker: returns once every job scheduled before the call has run; false,
    // at once, when nothing can be scheduled.
    bool WaitForQueuedJobs();
    // False when not started; else the jobs already queued still run, then the worker ends.
    bool Shutdown();
    bool IsStarted() const { return m_Started; }

private:
    bool m_Started = false;
    std::mutex m_Mutex;
    JobQueue* m_Queue = nullptr; // guarded by m_Mutex for scheduling
    bool m_Accepting = false;    // guarded by m_Mutex
};
} // namespace QuarnEngine::Analytics
