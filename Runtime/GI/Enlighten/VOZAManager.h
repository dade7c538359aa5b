#pragma once
// The engine's side of the lighting kit's update manager: the manager subclass whose system factory
// makes atlased systems, the properties it is built with, the worker thread count, the thread group
// that runs the kit's tasks on engine threads ("EnlightenWorker", sleeping on their semaphores between
// tasks), and the worker properties pushed when the GI settings change. Main thread, except the
// thread group's threads and RunTasks, which the kit's worker calls.
#include "StandIns/LightingKit/UpdateManager.h"

#include <cstdint>
#include <vector>

class Semaphore;
class Thread;
struct GISettings;

class VOZAThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit VOZAThreadGroup(int32_t threadCount) : m_ThreadCount(threadCount) {}
    ~VOZAThreadGroup() override;
    void CreateThreads() override;
    void DestroyThreads() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void RunTasks(Enlighten::ThreadGroupTask* tasks) override;

    // Tests: the threads made and the tasks each ran.
    const Thread* GetThread(int32_t index) const;
    int32_t GetTasksRun(int32_t index) const;

private:
    struct ThreadData
    {
        Thread* thread = nullptr;
        Enlighten::ThreadGroupTask* task = nullptr;
        Semaphore* start = nullptr;
        Semaphore* done = nullptr;
        int32_t tasksRun = 0;
    };
    static void* WorkerEntry(void* userData);

    int32_t m_ThreadCount;
    std::vector<Thread*> m_Threads;
    std::vector<ThreadData*> m_Data;
};

class VOZAManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    using MultithreadCpuUpdateManager::MultithreadCpuUpdateManager;

protected:
    Enlighten::CpuSystem* CreateCpuSystem(const Geo::GeoGuid& guid, const Enlighten::InputWorkspace* workspace,
                                          const void* visibility) override;
};

// The 80-byte properties for a GI texture format and a lightmaps mode.
Enlighten::UpdateManagerProperties MakeUpdateManagerProperties(int32_t giTextureFormat, int32_t lightmapsMode,
                                                               Enlighten::IThreadGroup* threadGroup);
// trunc(clamp(usage / 100, 0, 1) * processors), at most processors, at least 1.
int32_t ComputeWorkerThreadCount(int32_t processors, int32_t usagePercent);
// The GI settings' three values go into the block when forced or changed (or the block is stale);
// true when the block changed and must be pushed. Null settings read as 1.0 for all three.
bool RefreshWorkerProperties(Enlighten::UpdateManagerWorkerProperties& block, const GISettings* settings, bool force);
