#pragma once
// Main-thread jobs of an object that may be destroyed before the main thread runs them: each job
// holds a weak handle to its owner and is skipped once the owner's handle is gone. Schedule from any
// thread while the owner lives; the owner's destructor drops the handle on the main thread, after
// its other threads stopped scheduling.
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <memory>

namespace QuarnEngine::Analytics
{
template <class Owner> class MainThreadJobs
{
public:
    using Run = void (*)(Owner& owner);

    explicit MainThreadJobs(Owner* owner) : m_Self(std::make_shared<Owner*>(owner)) {}
    ~MainThreadJobs() { m_Self.reset(); }
    MainThreadJobs(const MainThreadJobs&) = delete;
    MainThreadJobs& operator=(const MainThreadJobs&) = delete;

    // Nothing without the job queue.
    void Schedule(Run run)
    {
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ScheduleMainThreadJob(&RunJob, new Job{m_Self, run});
    }

private:
    struct Job
    {
        std::weak_ptr<Owner*> target;
        Run run;
    };
    static void RunJob(void* data)
    {
        Job* job = static_cast<Job*>(data);
        if (const std::shared_ptr<Owner*> target = job->target.lock())
            job->run(**target);
        delete job;
    }

    std::shared_ptr<Owner*> m_Self;
};
} // namespace QuarnEngine::Analytics
