#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/Logging/ErrorMacros.h"

namespace AsyncReadManagerThreadedDetail
{
AsyncReadManagerThreaded* s_Manager = nullptr;

// The callback, when set, is the only report. Nothing touches the request afterwards: once
// completed, its owner may free it.
void Complete(AsyncReadRequest& request, bool succeeded)
{
    const AsyncReadStatus status = succeeded ? AsyncReadStatus::Done : AsyncReadStatus::Failed;
    if (request.m_Callback != nullptr)
        request.m_Callback(request, status);
    else
        request.m_Status.store(status, std::memory_order_release);
}
} // namespace AsyncReadManagerThreadedDetail

AsyncReadManagerThreaded::AsyncReadManagerThreaded()
{
    m_Pending.reserve(kInitialPendingCapacity);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    Stop();
    {
        Mutex::AutoLock lock(m_ReaderCacheMutex);
        m_ReaderCache.CloseAll();
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.CloseAll();
}

void AsyncReadManagerThreaded::Start()
{
    if (m_Started)
        return;
    m_Thread.SetName(kThreadName);
    m_Thread.Run(&AsyncReadManagerThreaded::ReaderThreadEntry, this, 0, -1);
    m_Started = true;
}

void AsyncReadManagerThreaded::Stop()
{
    if (!m_Started)
        return;
    // The quit flag is published (release) before the wake-up, so the woken thread sees it.
    m_Thread.SignalQuit();
    m_Semaphore.Signal();
    m_Thread.WaitForExit(false);
    m_Started = false;
}

void AsyncReadManagerThreaded::Request(AsyncReadRequest& request)
{
    {
        Mutex::AutoLock lock(m_PendingMutex);
        request.m_Status.store(AsyncReadStatus::InProgress, std::memory_order_release);
        m_Pending.push_back(&request);
    }
    m_Semaphore.Signal();
}

void AsyncReadManagerThreaded::ReadNow(AsyncReadRequest& request)
{
    bool succeeded = false;
    if (!request.m_Skip.load(std::memory_order_acquire))
    {
        Mutex::AutoLock lock(m_SyncCacheMutex);
        if (File* file = m_SyncCache.Open(request.m_Path))
            succeeded = file->Read(request.m_Offset, request.m_Buffer, request.m_Size) == request.m_Size;
    }
    AsyncReadManagerThreadedDetail::Complete(request, succeeded);
}

void AsyncReadManagerThreaded::CloseCachedFile(const core::string& path)
{
    // One mutex after the other, never both: a reader holding one never waits for the other.
    {
        Mutex::AutoLock lock(m_ReaderCacheMutex);
        m_ReaderCache.Close(path);
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.Close(path);
}

void* AsyncReadManagerThreaded::ReaderThreadEntry(void* userData)
{
    static_cast<AsyncReadManagerThreaded*>(userData)->ReaderThreadLoop();
    return nullptr;
}

void AsyncReadManagerThreaded::ReaderThreadLoop()
{
    while (!m_Thread.IsQuitSignaled())
    {
        m_Semaphore.WaitForSignal(-1);
        // Requests still queued at shutdown are left unserved.
        if (m_Thread.IsQuitSignaled())
            break;
        // Drain everything queued; the extra signals of requests served here only cost an empty
        // pass. A stop stops the drain too, so shutdown never waits for a long queue.
        while (!m_Thread.IsQuitSignaled() && ServeOneRequest())
        {
        }
    }
}

bool AsyncReadManagerThreaded::ServeOneRequest()
{
    {
        Mutex::AutoLock lock(m_PendingMutex);
        m_Incoming.assign(m_Pending.begin(), m_Pending.end());
        m_Pending.clear();
    }
    for (AsyncReadRequest* request : m_Incoming)
        (request->m_Priority ? m_PriorityRequests : m_NormalRequests).push_back(request);
    m_Incoming.clear();

    dynamic_array<AsyncReadRequest*>& list = !m_PriorityRequests.empty() ? m_PriorityRequests : m_NormalRequests;
    if (list.empty())
        return false;
    AsyncReadRequest& request = *list[0];
    // Removed before it completes: its owner may free it as soon as it is reported.
    list.erase(list.begin());

    const bool succeeded = !request.m_Skip.load(std::memory_order_acquire) && ReadQueuedRequest(request);
    AsyncReadManagerThreadedDetail::Complete(request, succeeded);
    return true;
}

bool AsyncReadManagerThreaded::ReadQueuedRequest(AsyncReadRequest& request)
{
    Mutex::AutoLock lock(m_ReaderCacheMutex);
    File* file = m_ReaderCache.Open(request.m_Path);
    if (file == nullptr)
        return false;
    if (request.m_ReadCommandCount == 0)
        return file->Read(request.m_Offset, request.m_Buffer, request.m_Size) == request.m_Size;
    for (uint32_t i = 0; i < request.m_ReadCommandCount; ++i)
    {
        const AsyncReadCommand& command = request.m_ReadCommands[i];
        // The first short read fails the request; the commands after it are not read.
        if (file->Read(command.m_Offset, command.m_Buffer, command.m_Size) != command.m_Size)
            return false;
    }
    return true;
}

void InitializeAsyncReadManager()
{
    using AsyncReadManagerThreadedDetail::s_Manager;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW(AsyncReadManagerThreaded, kMemFile);
    s_Manager->Start();
}

void CleanupAsyncReadManager()
{
    using AsyncReadManagerThreadedDetail::s_Manager;
    QUARN_DELETE(s_Manager, kMemFile);
    s_Manager = nullptr;
}

AsyncReadManagerThreaded& GetAsyncReadManager()
{
    QUARN_ASSERT(AsyncReadManagerThreadedDetail::s_Manager != nullptr);
    return *AsyncReadManagerThreadedDetail::s_Manager;
}
