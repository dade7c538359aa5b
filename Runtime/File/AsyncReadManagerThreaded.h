#pragma once
// Reads regions of files on the thread "Loading.AsyncRead", so that streamed audio, serialized-file
// caches and uploads get their bytes without blocking the main thread; ReadNow offers the same read
// on the caller's thread. Each path keeps its files open between requests in an OpenFileCache of
// its own. One global instance (InitializeAsyncReadManager) lives from player start-up to shutdown;
// Request, ReadNow and CloseCachedFile are callable from any thread.
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AsyncReadRequest;

class AsyncReadManagerThreaded
{
public:
    static constexpr const char* kThreadName = "Loading.AsyncRead";
    static constexpr size_t kInitialPendingCapacity = 16;

    AsyncReadManagerThreaded();
    // Stops the reader thread and closes every cached file. Requests still queued are never served.
    ~AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

    // Owner's thread: starts the reader thread (once).
    void Start();
    // Owner's thread: stops and joins the reader thread when it was started.
    void Stop();
    bool IsStarted() const { return m_Started; }

    // Queues the request (status InProgress) and wakes the reader thread.
    void Request(AsyncReadRequest& request);
    // Reads the request's single region on the calling thread; read commands are not used here.
    void ReadNow(AsyncReadRequest& request);
    // Closes path in both caches, so the file can be deleted, replaced or written by another owner.
    void CloseCachedFile(const core::string& path);

private:
    static void* ReaderThreadEntry(void* userData);
    void ReaderThreadLoop();                           // reader thread
    bool ServeOneRequest();                            // reader thread; false when nothing was left
    bool ReadQueuedRequest(AsyncReadRequest& request); // reader thread

    Mutex m_PendingMutex;
    dynamic_array<AsyncReadRequest*> m_Pending{kMemFile}; // guarded by m_PendingMutex

    Thread m_Thread;
    Semaphore m_Semaphore;  // one signal per queued request, and one to stop
    bool m_Started = false; // owner's thread

    Mutex m_ReaderCacheMutex;
    OpenFileCache m_ReaderCache{kMemFile}; // guarded by m_ReaderCacheMutex
    Mutex m_SyncCacheMutex;
    OpenFileCache m_SyncCache{kMemFile}; // guarded by m_SyncCacheMutex

    // Requests taken out of m_Pending, in queue order; reader thread only.
    dynamic_array<AsyncReadRequest*> m_PriorityRequests{kMemFile};
    dynamic_array<AsyncReadRequest*> m_NormalRequests{kMemFile};
    dynamic_array<AsyncReadRequest*> m_Incoming{kMemFile};
};

// Player start-up, main thread: creates the global manager and starts its thread.
void InitializeAsyncReadManager();
// Shutdown, main thread: stops the thread and destroys the manager. Harmless when not initialised.
void CleanupAsyncReadManager();
// The global manager; only between InitializeAsyncReadManager and CleanupAsyncReadManager.
AsyncReadManagerThreaded& GetAsyncReadManager();
