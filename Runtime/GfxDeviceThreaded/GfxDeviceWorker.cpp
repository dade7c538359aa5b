#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerDrawCommands.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace GfxDeviceWorkerCpp
{
// The worker's idle time: the command queue calls the hook on the worker thread just before the
// worker sleeps for commands (true) and just after it wakes (false). Process-wide, as the stream's
// hook takes no user data; only one worker thread runs at a time.
constexpr int64_t kNotSleeping = -2;
std::atomic<GfxDeviceWorker::TickSource> s_TickSource{nullptr};
std::atomic<uint64_t> s_IdleTicks{0};
std::atomic<int64_t> s_SleepStart{kNotSleeping};

uint64_t ReadTicks()
{
    const GfxDeviceWorker::TickSource source = s_TickSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : GetPlatformTicks();
}

void IdleHook(bool waiting)
{
    const uint64_t now = ReadTicks();
    if (waiting)
    {
        s_SleepStart.store(static_cast<int64_t>(now), std::memory_order_relaxed);
        return;
    }
    const int64_t start = s_SleepStart.exchange(kNotSleeping, std::memory_order_relaxed);
    if (start != kNotSleeping)
        s_IdleTicks.fetch_add(now - static_cast<uint64_t>(start), std::memory_order_relaxed);
}

// The error entries name the worker's source as the engine always has, so log filters keep working.
constexpr const char* kWorkerSourceFile = "./Runtime/GfxDevice/threaded/GfxDeviceWorker";
constexpr int kUnhandledCommandLine = 2538;
} // namespace GfxDeviceWorkerCpp

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandQueue)
    : m_TempData(kMemTempAlloc), m_CommandQueue(commandQueue)
{
    if (const AsyncUploadHooks* hooks = GetAsyncUploadHooks())
        hooks->addWakeUpCallback(&GfxDeviceWorker::AsyncUploadWakeUp, this);
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (const AsyncUploadHooks* hooks = GetAsyncUploadHooks())
        hooks->removeWakeUpCallback(&GfxDeviceWorker::AsyncUploadWakeUp, this);
    StopThread();
    if (m_RealDevice != nullptr)
    {
        if (GetUncheckedRealGfxDevice() == m_RealDevice)
            DestroyRealGfxDevice();
        else
            QUARN_DELETE(m_RealDevice, m_RealDevice->GetMemoryLabel());
        m_RealDevice = nullptr;
    }
    m_TempData.clear_dealloc();
}

int GfxDeviceWorker::GetThreadProcessor() const
{
    return -1;
}

void GfxDeviceWorker::AsyncUploadWakeUp(void*)
{
    // The worker's command stream hands its data over as it is written, so nothing waits for a
    // release here: only the manager's event is signalled.
    if (const AsyncUploadHooks* hooks = GetAsyncUploadHooks())
        hooks->signalWakeUp();
}

ThreadPriority GfxDeviceWorker::GetThreadPriority() const
{
    return ThreadPriority::Realtime;
}

// --- the thread ---

void GfxDeviceWorker::StartThread()
{
    m_Thread = QUARN_NEW(Thread, kMemThread);
    m_Thread->SetName(kThreadName);
    m_Thread->SetTempAllocatorSize(kTempAllocatorSize);
    // The main thread lets go of the device so that the worker may take it.
    m_RealDevice->ReleaseThreadOwnership();
    m_Thread->SetPriority(GetThreadPriority());
    m_Thread->Run(&GfxDeviceWorker::ThreadMain, this, 0, GetThreadProcessor());
}

void GfxDeviceWorker::StopThread()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        QUARN_DELETE(m_Thread, kMemThread);
        m_Thread = nullptr;
    }
    SetRealGfxDeviceThread(CurrentThread::GetID());
}

void* GfxDeviceWorker::ThreadMain(void* userData)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(userData);
    worker.m_RealDevice->AcquireThreadOwnership();
    worker.m_OwnsDevice = true;
    SetRealGfxDeviceThread(CurrentThread::GetID());
    if (worker.m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker.m_RealDevice)->OnRenderThreadChanged(true);
    worker.m_CommandQueue->SetReaderWaitNotifyHook(&GfxDeviceWorkerCpp::IdleHook);
    worker.Run(*worker.m_CommandQueue);
    // The device goes back to the main thread, which destroys it: a context still current on this
    // thread could not be made current there.
    if (worker.m_OwnsDevice)
        worker.m_RealDevice->ReleaseThreadOwnership();
    worker.m_OwnsDevice = false;
    return nullptr;
}

// --- the loop ---

// A command whose id is read: those every draw of a frame makes run here, inlined into the loops;
// through a call, a second switch and the chain of families, a recorded frame would pay several
// dispatches a command, more than the device's own call.
[[gnu::always_inline]] inline int GfxDeviceWorker::ExecuteReadCommand(uint32_t commandId, ThreadedStreamBuffer& queue)
{
    GfxDevice& device = *m_RealDevice;
    switch (static_cast<GfxCommand>(commandId))
    {
    case GfxCommand::SetWorldMatrix:
        GfxDeviceWorkerDraws::SetWorldMatrix(device, queue);
        break;
    case GfxCommand::SetBlendState:
        GfxDeviceWorkerDraws::SetBlendState(device, queue);
        break;
    case GfxCommand::SetDepthState:
        GfxDeviceWorkerDraws::SetDepthState(device, queue);
        break;
    case GfxCommand::SetRasterState:
        GfxDeviceWorkerDraws::SetRasterState(device, queue);
        break;
    case GfxCommand::DrawBuffers:
        GfxDeviceWorkerDraws::DrawBuffers(device, queue);
        break;
    case GfxCommand::DrawRun:
        GfxDeviceWorkerDraws::DrawRun(device, queue);
        break;
    default:
        return ExecuteOtherCommand(commandId, queue);
    }
    m_LastCommand.store(commandId, std::memory_order_relaxed);
    return 0;
}

void GfxDeviceWorker::Run(ThreadedStreamBuffer& queue)
{
    ThreadedStreamBuffer* const previous = m_CurrentQueue;
    m_CurrentQueue = &queue;
    uint32_t commands = 0;
    for (;;)
    {
        // Between commands no pointer into the ring is in use: a worker that waits for the rest of
        // the stream frees what it read first, as the writer may be waiting for that room.
        queue.MarkReadBoundary();
        if (ExecuteReadCommand(GfxReadItem<uint32_t>(queue, 4), queue) != 0)
            break;
        // Publishing the read position may wake the writer: once per batch, not per command.
        if (++commands == kCommandsPerRelease)
        {
            commands = 0;
            queue.ReleaseRead();
        }
    }
    m_CurrentQueue = previous;
}

int GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& queue)
{
    return ExecuteReadCommand(GfxReadItem<uint32_t>(queue, 4), queue);
}

int GfxDeviceWorker::ExecuteOtherCommand(uint32_t commandId, ThreadedStreamBuffer& queue)
{
    int result = 0;
    bool handled;
    // The other state and draw commands go straight to their family.
    switch (static_cast<GfxCommand>(commandId))
    {
    case GfxCommand::SetStencilState:
    case GfxCommand::SetViewMatrix:
    case GfxCommand::SetProjectionMatrix:
        handled = ExecuteStateCommand(static_cast<GfxCommand>(commandId), queue);
        break;
    case GfxCommand::DrawBuffersIndirect:
    case GfxCommand::DrawBuffersBatched:
        handled = ExecuteProgramCommand(static_cast<GfxCommand>(commandId), queue);
        break;
    default:
        handled = ExecuteCommand(commandId, queue, result);
        break;
    }
    if (!handled)
    {
        OnUnhandledCommand(commandId, queue);
        return 0;
    }
    m_LastCommand.store(commandId, std::memory_order_relaxed);
    return result;
}

void GfxDeviceWorker::OnUnhandledCommand(uint32_t commandId, ThreadedStreamBuffer&)
{
    // The payload is not skipped: its length is unknown, so the reader is out of step after this.
    const core::string message = Format("Gfx command not handled: %d (Last command: %d)", static_cast<int>(commandId),
                                        static_cast<int>(m_LastCommand.load(std::memory_order_relaxed)));
    LogWithMode(kModeError, message.c_str(), GfxDeviceWorkerCpp::kWorkerSourceFile,
                GfxDeviceWorkerCpp::kUnhandledCommandLine);
}

// --- data blocks ---

const void* GfxDeviceWorker::ReadDataBlock(ThreadedStreamBuffer& queue, size_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = GfxReadItem<const void*>(queue, 8);
        queue.ReleaseRead();
        return data;
    }
    // The same test as the writer's: a block over the largest in-place size was streamed.
    if (size > static_cast<size_t>(queue.GetMaxInPlaceSize()))
    {
        if (m_TempData.size() < size)
            m_TempData.resize_uninitialized(size);
        queue.ReadChunked(m_TempData.data(), static_cast<uint32_t>(size), 4, ThreadedStreamBuffer::kDefaultChunkSize);
        return m_TempData.data();
    }
    return queue.ReadData(static_cast<uint32_t>(size));
}

void GfxDeviceWorker::ReleaseDataBlock(ThreadedStreamBuffer& queue)
{
    queue.ReleaseRead();
    m_TempData.clear_dealloc();
}

// --- answers ---

bool GfxDeviceWorker::IsFenceDone(uint32_t fence) const
{
    return static_cast<int32_t>(fence - m_PassedFences.load(std::memory_order_acquire)) <= 0;
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (!IsFenceDone(fence))
        m_FenceSemaphore.WaitForSignal(-1);
}

void GfxDeviceWorker::PassCPUFence()
{
    uint32_t passed = m_PassedFences.load(std::memory_order_relaxed) + 1;
    if (passed == 0)
        passed = 1; // 0 is never a fence
    m_PassedFences.store(passed, std::memory_order_release);
    m_FenceSemaphore.Signal();
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out = m_StatsSnapshot;
}

bool GfxDeviceWorker::TakePresentedBackBuffer(uint32_t& seen, RenderSurfaceBase& color, RenderSurfaceBase& depth)
{
    Mutex::AutoLock lock(m_BackBufferMutex);
    if (seen == m_PresentedBackBufferChanges)
        return false;
    seen = m_PresentedBackBufferChanges;
    color = m_PresentedColor;
    depth = m_PresentedDepth;
    return true;
}

void GfxDeviceWorker::KeepBackBufferAfterPresent(uint32_t changesBefore)
{
    if (m_RealDevice->GetBackBufferChangeCount() == changesBefore)
        return;
    const RenderSurfaceBase* color = m_RealDevice->GetBackBufferColorSurface().object;
    const RenderSurfaceBase* depth = m_RealDevice->GetBackBufferDepthSurface().object;
    Mutex::AutoLock lock(m_BackBufferMutex);
    if (color != nullptr)
        m_PresentedColor = *color;
    if (depth != nullptr)
        m_PresentedDepth = *depth;
    ++m_PresentedBackBufferChanges;
}

void GfxDeviceWorker::SynchronizeStats()
{
    Mutex::AutoLock lock(m_StatsMutex);
    m_StatsSnapshot = m_RealDevice->GetStats();
}

void GfxDeviceWorker::BeginStatsTiming()
{
    m_RealDevice->BeginStatsTiming();
    GfxDeviceWorkerCpp::s_IdleTicks.store(0, std::memory_order_relaxed);
}

// The timing measured the span between the two commands; the time the worker slept waiting for
// commands in that span is taken out, so what remains is its busy time.
void GfxDeviceWorker::EndStatsTiming()
{
    m_RealDevice->EndStatsTiming();
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    const double idleNanoseconds = static_cast<double>(GetIdleTicks()) * numerator / denominator;
    m_RealDevice->GetStats().timingTotal += idleNanoseconds / -1000000000.0;
}

void GfxDeviceWorker::ServeProgramRequests()
{
    while (GfxCreateGpuProgramRequest* request = m_ProgramQueue.Pop())
    {
        *request->result = m_RealDevice->CreateGpuProgram(request->programType, request->code, *request->output);
        request->semaphore.Signal();
    }
}

void GfxDeviceWorker::SetIdleTickSource(TickSource source)
{
    GfxDeviceWorkerCpp::s_TickSource.store(source, std::memory_order_release);
}

uint64_t GfxDeviceWorker::GetIdleTicks()
{
    return GfxDeviceWorkerCpp::s_IdleTicks.load(std::memory_order_relaxed);
}
