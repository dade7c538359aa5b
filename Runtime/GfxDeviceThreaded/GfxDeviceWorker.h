#pragma once
// The consumer side of the threaded graphics device: it reads the commands the client
// (GfxDeviceClient) recorded into the command queue and replays each on the real device
// (GfxCommands.h gives the format). In the threaded modes it owns a thread of its own, which takes
// the real device, runs the command loop until the quit command and ends; in mode 1 it has no thread
// and only replays recorded command lists on the caller's thread. It owns the real device and
// destroys it; how it answers the main thread, and on which threads each part runs: at the class.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDeviceThreaded/GfxCreateGpuProgramQueue.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/ThreadPrimitives/ThreadPriority.h"
#include "Runtime/Utilities/NonCopyable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class GfxDevice;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
enum class GfxCommand : uint32_t;

// It answers the main thread through three semaphores (a command executed, a present done, a CPU
// fence passed), through results written where a command says, and through a statistics snapshot.
//
// Commands run without a per-command autorelease pool, also for the Metal renderer: the Metal layer
// keeps no pool.
//
// Threads: made, started, stopped and destroyed by the client on the main thread. The loop and the
// command handlers run on the worker thread (or the caller's, for a recorded list); the waits, the
// fence checks and the statistics read are the main thread's; the GPU program queue takes requests
// from any thread.
class GfxDeviceWorker : private NonCopyable
{
public:
    // The platform tick counter the idle time is measured with (GetPlatformTicks by default).
    using TickSource = uint64_t (*)();

    static constexpr const char* kThreadName = "QuarnGfxDeviceWorker";
    static constexpr uint32_t kTempAllocatorSize = 262144; // four times a thread's default
    // The loop publishes its read position after this many commands, and up to the command it is
    // in whenever it waits for the rest of the stream.
    static constexpr uint32_t kCommandsPerRelease = 64;

    // The command queue is the client's (null in mode 1); it is not owned.
    explicit GfxDeviceWorker(ThreadedStreamBuffer* commandQueue);
    // Joins a thread that still runs, then destroys the real device.
    virtual ~GfxDeviceWorker();
    // The upload manager's wake-up callback (registered while the worker lives): a thread about to
    // sleep on the manager's wake-up event wakes whoever waits for ready uploads first.
    static void AsyncUploadWakeUp(void* worker);

    // Runs commands from the queue until one ends the run (quit, the end of a recorded list).
    virtual void Run(ThreadedStreamBuffer& queue);
    // Reports an id without a handler; the reader goes on with the bytes that follow it.
    virtual void OnUnhandledCommand(uint32_t commandId, ThreadedStreamBuffer& queue);
    // No processor binding.
    virtual int GetThreadProcessor() const;
    virtual ThreadPriority GetThreadPriority() const;

    // Main thread, before StartThread.
    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    // Main thread, threaded modes only: hands the real device to a new thread running the loop.
    void StartThread();
    // Main thread: joins the thread (after it ran the quit command; nothing without a thread) and
    // records the calling thread as the real device's.
    void StopThread();
    bool HasThread() const { return m_Thread != nullptr; }

    // Reads and executes one command; 1 when it ends the current run, else 0.
    int RunCommand(ThreadedStreamBuffer& queue);
    // Replays a display list's bytes, which end with the display-list end command, on the calling
    // thread (the worker, inside the command that called the list; the main thread when nothing
    // records): a read-only stream over the bytes, without releases.
    void RunDisplayList(ThreadedDisplayList& list);

    // A command's variable-length block of size bytes: by pointer (the writer's memory, used where it
    // lies), in place in the queue, or streamed into the worker's staging memory when larger than
    // the queue's largest in-place size. Valid until ReleaseDataBlock, which each such command
    // calls once the real device has used the data.
    const void* ReadDataBlock(ThreadedStreamBuffer& queue, size_t size, bool byPointer);
    void ReleaseDataBlock(ThreadedStreamBuffer& queue);

    // Main thread: the waits for the worker's answers, without time-out.
    void WaitForSignal() { m_SignalSemaphore.WaitForSignal(-1); }
    void WaitForPresent() { m_PresentSemaphore.WaitForSignal(-1); }
    // Main thread: whether the worker passed the CPU fence (ids compared as signed 32-bit
    // differences, so the test holds across the wrap).
    bool IsFenceDone(uint32_t fence) const;
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetPassedFences() const { return m_PassedFences.load(std::memory_order_acquire); }
    // Tests, while no fence command is in flight: the count as after that many fences.
    void SetPassedFencesForTests(uint32_t fences) { m_PassedFences.store(fences, std::memory_order_release); }
    // Any thread: the real device's statistics as of the last SynchronizeStats command.
    void GetLastFrameStats(GfxDeviceStats& out);
    // Any thread: the real back buffer's description as the last present that rebuilt it left it
    // (the device's own rebuild, e.g. the main display's new size); false while `seen` already is
    // the count of those presents, else `seen` takes it.
    bool TakePresentedBackBuffer(uint32_t& seen, RenderSurfaceBase& color, RenderSurfaceBase& depth);

    // Any thread pushes; the worker serves the queue on CreateGpuProgram commands.
    GfxCreateGpuProgramQueue& GetProgramQueue() { return m_ProgramQueue; }

    // Tests: the clock of the idle-time measurement (null: the platform's tick counter). Set only
    // while no worker thread runs.
    static void SetIdleTickSource(TickSource source);
    // The worker's idle time since the last BeginStatsTiming command, in platform ticks.
    static uint64_t GetIdleTicks();

private:
    static void* ThreadMain(void* userData);
    // A command whose id was read; 1 when it ends the current run, else 0. The commands every draw
    // makes run inline (GfxDeviceWorker.cpp only), the rest through ExecuteOtherCommand.
    int ExecuteReadCommand(uint32_t commandId, ThreadedStreamBuffer& queue);
    int ExecuteOtherCommand(uint32_t commandId, ThreadedStreamBuffer& queue);
    // The handler of each command; false for an id without one.
    bool ExecuteCommand(uint32_t commandId, ThreadedStreamBuffer& queue, int& result);
    // A command of one of the families below, asked of each family in turn (ExecuteOtherCommand
    // sends the state and draw commands straight to theirs).
    bool ExecuteFamilyCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // The debug names of programs, buffers, surfaces and textures.
    bool ExecuteNameCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // The replay of the render-state and transform family (GfxDeviceClientState.cpp) and of the
    // programs, buffers and draws family (GfxDeviceWorkerProgramCommands.cpp, beside the recording in
    // GfxDeviceClientPrograms.cpp, ...Buffers and ...Draws); false for a command of another family.
    bool ExecuteStateCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    bool ExecuteProgramCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // GPU skinning's pose buffers and skins (GfxDeviceClientSkinning.cpp), asked by the programs' handler
    // for a command not its own.
    bool ExecuteSkinningCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // The surfaces, targets and passes (GfxDeviceClientSurfaces.cpp), textures
    // (GfxDeviceClientTextures.cpp), immediate mode, readbacks and statistics
    // (GfxDeviceClientImmediate.cpp) and the dynamic vertex buffer's chunks (ThreadedDynamicVBO.cpp).
    bool ExecuteSurfaceCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    bool ExecuteTextureCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    bool ExecuteImmediateCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    bool ExecuteDynamicVBOCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // Compute programs, constant buffers and resources and procedural draws, then asynchronous readback
    // (GfxDeviceClientCompute.cpp).
    bool ExecuteComputeCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    bool ExecuteReadbackCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // A plugin's custom blit, its destination the client surface's real one.
    bool ExecutePluginBlitCommand(GfxCommand command, ThreadedStreamBuffer& queue);
    // A render pass rebuilt from the stream over the real surfaces.
    void BeginRenderPass(ThreadedStreamBuffer& queue);
    void SetShaders(ThreadedStreamBuffer& queue);
    // A display-list call: its patch values into the list, the replay, the call's reference dropped.
    void CallDisplayList(ThreadedStreamBuffer& queue);
    void ServeProgramRequests();
    void BeginStatsTiming();
    void EndStatsTiming();
    void SynchronizeStats();
    void PassCPUFence();
    void UpdateBufferRegions(ThreadedStreamBuffer& queue);
    void EndBufferWrite(ThreadedStreamBuffer& queue);
    void UpdateConstantBuffers(ThreadedStreamBuffer& queue);
    void RunCallbackList(ThreadedStreamBuffer& queue);
    // After a present: keeps the back buffer's description when the present rebuilt it.
    void KeepBackBufferAfterPresent(uint32_t changesBefore);

    dynamic_array<uint8_t> m_TempData; // staging of streamed blocks; empty between commands
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_SignalSemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsSnapshot; // guarded by m_StatsMutex
    Mutex m_BackBufferMutex;
    // Guarded by m_BackBufferMutex: the back buffer after the last present that rebuilt it.
    RenderSurfaceBase m_PresentedColor{};
    RenderSurfaceBase m_PresentedDepth{};
    uint32_t m_PresentedBackBufferChanges = 0;
    // Written by whichever thread runs commands: the worker, or the owner running a recording.
    std::atomic<uint32_t> m_LastCommand{0};
    GfxDevice* m_RealDevice = nullptr;
    bool m_OwnsDevice = false; // worker thread: it holds the device (its GL context is current there)
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CommandQueue;
    ThreadedStreamBuffer* m_CurrentQueue = nullptr; // worker thread
    std::atomic<uint32_t> m_PassedFences{0};        // written by the worker only
    GfxCreateGpuProgramQueue m_ProgramQueue;
};
