#pragma once
// Runs an analytics service's configuration cycle to its end without waiting on time: it stands
// between the dispatcher service and the service, counting the configuration answers, and steps the
// cycle's threads in turn: the cloud worker's read of the stored copy, the main-thread job that builds
// the request, the worker's send, the answer, the second read and the main-thread job that applies.
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "Modules/QuarnAnalytics/Tests/DispatcherTestSupport.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class AnalyticsCycleDriver final : public QuarnEngine::Analytics::IDispatcherServiceListener
{
public:
    explicit AnalyticsCycleDriver(QuarnEngine::Analytics::BaseQuarnAnalytics& service) : m_Service(service) {}

    void OnConfigDownloaded(const core::string& fileName, const core::string& eTag, bool changed,
                            int32_t responseCode) override
    {
        m_Service.OnConfigDownloaded(fileName, eTag, changed, responseCode);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Answers;
            m_LastResponseCode = responseCode;
        }
        m_Answered.notify_all();
    }
    void OnFileRead(const core::string& fileName, const core::string& contents, bool ok) override
    {
        m_Service.OnFileRead(fileName, contents, ok);
    }
    bool OnDispatcherIdle() override { return m_Service.OnDispatcherIdle(); }

    // The cycle the service started (RefreshConfig) up to the apply; false when an answer never
    // came. Without a request (no body to send) the cycle stops after the first read.
    bool Complete()
    {
        if (m_Service.GetState() != AnalyticsServiceState::Configuring)
            return true;
        QuarnEngine::Analytics::DispatcherService& dispatcher = m_Service.GetDispatcherService();
        dispatcher.SetListener(this);
        const size_t answersBefore = Answers();
        if (!WaitForCloudWorker(dispatcher.GetScheduler()))
            return false;
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (m_Service.GetConfigRequestBody().empty())
            return true;
        WaitForCloudWorker(dispatcher.GetScheduler());
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // A safety net against a hang, never reached by a working cycle.
            if (!m_Answered.wait_for(lock, std::chrono::minutes(2), [&] { return m_Answers > answersBefore; }))
                return false;
        }
        WaitForCloudWorker(dispatcher.GetScheduler());
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return true;
    }
    size_t Answers()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Answers;
    }
    int32_t LastResponseCode()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LastResponseCode;
    }

private:
    QuarnEngine::Analytics::BaseQuarnAnalytics& m_Service;
    std::mutex m_Mutex;
    std::condition_variable m_Answered;
    size_t m_Answers = 0;
    int32_t m_LastResponseCode = -1;
};

// Flushes the producer and runs the worker until the dispatcher has sent everything; false when it
// never went idle.
inline bool DeliverAnalyticsUploads(QuarnEngine::Analytics::BaseQuarnAnalytics& service)
{
    QuarnEngine::Analytics::DispatcherService& dispatcher = service.GetDispatcherService();
    dispatcher.Flush();
    for (int round = 0; round < 100000; ++round)
    {
        if (!WaitForCloudWorker(dispatcher.GetScheduler()))
            return false;
        service.Update();
        if (round > 2 && dispatcher.GetDispatcher().GetDispatchState() ==
                             QuarnEngine::Analytics::DataDispatcher::DispatchState::Idle)
            return true;
        std::this_thread::yield();
    }
    return false;
}
