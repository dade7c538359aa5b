/*
 * Runs the lighting kit's tasks on engine threads and prepares the settings handed to its update
 * manager. Each worker sleeps on its own start semaphore and answers on its own done semaphore.
 * RunTasks stores one task per worker, signals start and blocks until the workers have answered,
 * so CreateThreads must come first. DestroyThreads wakes and joins the workers before freeing what
 * they use. The remaining functions turn engine settings into kit values and keep no state of
 * their own.
 */
#include "Runtime/GI/Enlighten/VOZAManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>

namespace
{
constexpr int32_t kRevisionPushed = 2;
constexpr float kPushedReserved16 = 0.2f;
constexpr int32_t kPercent = 100;

// Thread priority 1 of the engine's levels.
constexpr ThreadPriority kWorkerPriority = ThreadPriority::BelowNormal;

// A new semaphore carries over no earlier signal. Nothing may be waiting on the old one when this
// is called.
void RecreateSemaphore(Semaphore*& semaphore)
{
    Geo::GeoDelete(semaphore);
    semaphore = Geo::GeoNew<Semaphore>();
}
} // namespace

VOZAThreadGroup::~VOZAThreadGroup()
{
    DestroyThreads();
}

void VOZAThreadGroup::CreateThreads()
{
    DestroyThreads();
    m_Threads.resize(static_cast<size_t>(GetNumThreads()));
    m_Data.resize(static_cast<size_t>(GetNumThreads()));
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        m_Threads[i] = Geo::GeoNew<Thread>();
        m_Data[i] = Geo::GeoNew<ThreadData>();
        // Must exist before the thread runs, as the worker signals it once to report that it has
        // started.
        m_Data[i]->done = Geo::GeoNew<Semaphore>();
    }
    PrintConsoleMessage("Setting up %d worker threads for Enlighten.\n", GetNumThreads());
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        ThreadData& data = *m_Data[i];
        data.task = nullptr;
        // The worker reads its priority and quit flag through this pointer, so it is set before
        // Run, as is the start semaphore.
        data.thread = m_Threads[i];
        RecreateSemaphore(data.start);
        data.thread->SetName("EnlightenWorker");
        data.thread->SetPriority(kWorkerPriority);
        data.thread->Run(&WorkerEntry, &data, 0, -1);
    }
    // Each thread reports itself on the console before it first sleeps; waiting for that keeps its
    // line out of whatever the caller logs next.
    for (ThreadData* data : m_Data)
        data->done->WaitForSignal(-1);
}

void VOZAThreadGroup::DestroyThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
        if (m_Threads[i]->IsRunning())
        {
            // Quit is set before start is signalled: the woken worker then sees the flag and
            // leaves. The other way round it could find no quit, go back to sleep and never be
            // joined.
            m_Threads[i]->SignalQuit();
            m_Data[i]->start->Signal();
            m_Threads[i]->WaitForExit(false);
        }
    for (Thread* thread : m_Threads)
        Geo::GeoDelete(thread);
    for (ThreadData* data : m_Data)
    {
        Geo::GeoDelete(data->start);
        Geo::GeoDelete(data->done);
        Geo::GeoDelete(data);
    }
    m_Threads.clear();
    m_Data.clear();
}

// Task i goes to worker i, so the array must hold at least as many tasks as there are threads.
// Returns once all of them are done; with no threads it returns at once and runs nothing.
void VOZAThreadGroup::RunTasks(Enlighten::ThreadGroupTask* tasks)
{
    if (m_Data.empty())
        return;
    for (size_t i = 0; i < m_Data.size(); ++i)
    {
        m_Data[i]->task = &tasks[i];
        // Has to come before the start signal. Replaced later, the semaphore could take the
        // worker's answer with it and the wait below would never end.
        RecreateSemaphore(m_Data[i]->done);
        m_Data[i]->start->Signal();
    }
    for (ThreadData* data : m_Data)
        data->done->WaitForSignal(-1);
}

const Thread* VOZAThreadGroup::GetThread(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Threads.size() ? m_Threads[static_cast<size_t>(index)] : nullptr;
}

int32_t VOZAThreadGroup::GetTasksRun(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Data.size() ? m_Data[static_cast<size_t>(index)]->tasksRun : 0;
}

void* VOZAThreadGroup::WorkerEntry(void* userData)
{
    ThreadData& data = *static_cast<ThreadData*>(userData);
    PrintConsoleMessage("  Thread -> id: %llx -> priority: %d \n",
                        static_cast<unsigned long long>(Thread::GetCurrentThreadID()),
                        static_cast<int>(data.thread->GetPriority()));
    // Answers the wait at the end of CreateThreads; no task has run yet.
    data.done->Signal();
    while (!data.thread->IsQuitSignaled())
    {
        data.start->WaitForSignal(-1);
        // The wake-up may come from DestroyThreads instead of RunTasks, so quit is checked again
        // before the task is looked at.
        if (data.thread->IsQuitSignaled())
            break;
        if (Enlighten::ThreadGroupTask* task = data.task)
        {
            // The processor is called at least once and then again until it returns false or the
            // task's system is finished. Without a system, only the return value ends the loop.
            while (task->m_Processor(task->m_Context) &&
                   (task->m_System == nullptr || !static_cast<Enlighten::CpuSystem*>(task->m_System)->IsFinished()))
            {
            }
            // Counts tasks, not processor calls, and does so before done is signalled, so the
            // caller of RunTasks finds it up to date.
            ++data.tasksRun;
        }
        // Cleared before done is signalled: after that RunTasks may already be storing the next
        // task, which a late clear would wipe out.
        data.task = nullptr;
        // The start semaphore is only signalled by RunTasks, which waits for done first.
        data.start->Reset();
        data.done->Signal();
    }
    return nullptr;
}

// The atlased type is needed because EnlightenRuntimeManager::GetAtlasPixelPointer attaches an
// atlas record to the system.
Enlighten::CpuSystem* VOZAManager::CreateCpuSystem(const Geo::GeoGuid& guid, const Enlighten::InputWorkspace* workspace,
                                                   const void* visibility)
{
    return Geo::GeoNew<AtlasedSystem>(guid, workspace, visibility);
}

Enlighten::UpdateManagerProperties MakeUpdateManagerProperties(int32_t giTextureFormat, int32_t lightmapsMode,
                                                               Enlighten::IThreadGroup* threadGroup)
{
    Enlighten::UpdateManagerProperties properties;
    properties.m_IrradianceOutputFormat = giTextureFormat == kTexFormatRGB9e5Float
                                              ? Enlighten::kIrradianceOutputRGB9E5
                                              : Enlighten::kIrradianceOutputRGBM;
    properties.m_SolveType = lightmapsMode == static_cast<int32_t>(LightmapsMode::Directional) ? 1 : 0;
    properties.m_ThreadGroup = threadGroup;
    return properties;
}

int32_t ComputeWorkerThreadCount(int32_t processors, int32_t usagePercent)
{
    const float share = std::clamp(static_cast<float>(usagePercent) / kPercent, 0.0f, 1.0f);
    const int32_t count = static_cast<int32_t>(share * static_cast<float>(processors));
    // Six processors at 30 percent give 1.8, cut to 1; eight at 50 percent give 4. Zero percent,
    // or zero processors, still yields one worker.
    return std::max(1, std::min(count, processors));
}

bool RefreshWorkerProperties(Enlighten::UpdateManagerWorkerProperties& block, const GISettings* settings, bool force)
{
    const float indirect = settings != nullptr ? settings->m_IndirectOutputScale : 1.0f;
    const float bounce = settings != nullptr ? settings->m_BounceScale : 1.0f;
    const float factor = settings != nullptr ? settings->m_UnserializedFactor : 1.0f;
    // The floats are compared exactly, so the smallest change counts. A stale flag or another
    // revision forces a rewrite even when the three values match.
    if (!force && block.m_IndirectOutputScale == indirect && block.m_BounceScale == bounce &&
        block.m_GIFactor == factor && (block.m_Flags & Enlighten::kWorkerPropertiesStale) == 0 &&
        block.m_Revision == kRevisionPushed)
        return false;
    block.m_Reserved16 = kPushedReserved16;
    // Only the stale bit is dropped and the other flags stay. Left set, it would make each later
    // call report a change.
    block.m_Flags = static_cast<uint8_t>(block.m_Flags & ~Enlighten::kWorkerPropertiesStale);
    block.m_IndirectOutputScale = indirect;
    block.m_BounceScale = bounce;
    block.m_GIFactor = factor;
    block.m_Revision = kRevisionPushed;
    return true;
}
