#pragma once
// PreloadManagerOperation: the base of every operation the preload manager runs (scene, asset and
// bundle loads, the unused-asset unload). It adds the completion status, the priority, the
// progress and the timings, and the virtual steps the manager drives: Perform on the loading
// thread, then time-sliced and main-thread integration on the main thread.
// Threads: Perform and the progress writes on the loading thread; the rest on the main thread.
// Status changes are published with full barriers; a torn or stale progress read is acceptable.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/AsyncOperation.h"

#include <atomic>
#include <cstdint>

class PreloadManagerOperation : public AsyncOperation
{
public:
    // Status, not progress, decides IsDone.
    enum Status : int32_t
    {
        kQueued = 0,         // queued or being worked on
        kThreadWorkDone = 1, // the loading-thread work is finished
        kDone = 2,           // done on the main thread
    };

    bool IsDone() override { return GetStatus() == kDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int32_t GetPriority() override { return m_Priority; }
    void SetPriority(int32_t priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}

    // Milliseconds of the four phases of a scene load; only scene loads keep them.
    virtual void SetFinalTiming(float awake, float integration, float threadWork, float total) {}
    // The loading-thread work; every concrete operation supplies it.
    virtual void Perform() = 0;
    // A slice of main-thread integration within a budget (ms); true when nothing is left.
    virtual bool IntegrateTimeSliced(int32_t budgetMilliseconds) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() { return false; }
    // False holds the loading thread after Perform until the main thread finished this operation.
    virtual bool AllowsThreadToContinue() { return true; }
    virtual core::string GetDebugName() { return core::string(kMemTempAlloc); }

    Status GetStatus() const { return static_cast<Status>(m_Status.load(std::memory_order_acquire)); }
    // Publishes a status change with a full barrier (loading thread: 1; main thread: 2).
    void SetStatus(Status status);
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

    uint64_t m_ThreadStartTime = 0;              // steady-clock nanoseconds
    uint64_t m_TimeSlicedIntegrationTime = 0;    // nanoseconds
    uint64_t m_ThreadWorkTime = 0;               // nanoseconds

protected:
    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}
    ~PreloadManagerOperation() override = default;

private:
    std::atomic<int32_t> m_Status{kQueued};
    int32_t m_Priority = 0;
    std::atomic<float> m_Progress{0.0f};
};
