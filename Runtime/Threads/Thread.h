#pragma once
// One engine thread: started, named, prioritised and joined through this class. Owned by the
// object that runs the thread (usually as a member); that owner calls Run, SetPriority and
// WaitForExit, and must join before destroying it. The entry function polls IsQuitSignaled.
// The static functions are callable from any thread and never allocate (the memory manager
// calls them).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/ThreadPrimitives/ThreadPriority.h"

#include <atomic>
#include <cstdint>

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    // Temporary allocator of a thread that was given no size of its own.
    static constexpr uint32_t kDefaultTempAllocatorSize = 64 * 1024;
    // What the system keeps of a name (16 bytes with the terminator on Linux).
    static constexpr size_t kMaxSystemNameLength = 15;

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Owner's thread. stackSize 0 = the system's default stack, else the room the thread's own calls get
    // (at least the platform's least); processorMask -1 = any processor.
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processorMask = -1);
    // Owner's thread. Joins; with signalQuit also raises the quit flag first when still running.
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    // Owner's thread. Applied at once to a running thread, else at start.
    void SetPriority(ThreadPriority level);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Owner's thread, before Run. The system name is this cut to kMaxSystemNameLength bytes;
    // the full name stays here.
    void SetName(const char* name);
    const char* GetName() const { return m_Name.c_str(); }

    // Owner's thread, before Run.
    void SetTempAllocatorSize(uint32_t size) { m_TempAllocatorSize = size; }
    uint32_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    ThreadId GetThreadId() const { return m_PlatformThread.GetThreadId(); }
    const PlatformThread& GetPlatformThread() const { return m_PlatformThread; }

    static void Sleep(double seconds) { CurrentThread::Sleep(seconds); }
    static void YieldThread() { CurrentThread::Yield(); }
    static ThreadId GetCurrentThreadID() { return CurrentThread::GetID(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return CurrentThread::Equals(id); }
    // Main thread, during start-up, before any other engine thread starts.
    static void SetMainThread() { CurrentThread::SetAsMainThread(); }
    static bool CurrentThreadIsMainThread() { return CurrentThread::IsMainThread(); }
    static ThreadId GetMainThreadID() { return CurrentThread::GetMainThreadID(); }

private:
    friend class PlatformThread;

    PlatformThread m_PlatformThread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = ThreadPriority::Normal;
    uint32_t m_TempAllocatorSize = kDefaultTempAllocatorSize;
    core::string m_Name{kMemThread};
};
