#pragma once
// How objects loaded on the loading thread reach the main thread while the loading still goes on:
// the loading thread pushes instance IDs into two lock-free queues, the main thread integrates
// them (registers and wakes them through the persistent manager) a few milliseconds per frame.
// The upload queue holds objects whose GPU upload was still running when they were read; it always
// goes first, so an unfinished upload holds back the ready queue too.
//
// One per load operation. Threads: pushes on the loading thread, integration and release on the
// main thread.
#include "Runtime/Containers/dynamic_ringbuffer.h"

#include <atomic>
#include <cstdint>

class Object;

// A pending GPU upload: the upload is finished once the handle's version moved past the one stored.
struct AsyncUploadHandle
{
    std::atomic<uint64_t> version{0};
};

class TimeSliceAwakeFromLoadQueue
{
public:
    static constexpr size_t kInitialBlockSize = 1024;

    TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // Loading thread. A push that finds the queue at its maximum capacity drops the element.
    void PushReady(int32_t instanceID);
    void PushWaitingForUpload(const AsyncUploadHandle* handle, uint64_t version, int32_t instanceID);

    // Main thread. True when both queues are empty at the end. Returns early (false) when an
    // upload is unfinished or the persistent manager's integration lock is held elsewhere.
    bool IntegrateTimeSliced(int32_t budgetMilliseconds);
    // Main thread, once the operation's integration is over.
    void Release();

private:
    struct Upload
    {
        const AsyncUploadHandle* handle;
        uint64_t version;
        int32_t instanceID;
    };
    dynamic_ringbuffer<int32_t> m_Ready;
    dynamic_ringbuffer<Upload> m_Upload;
};

// The object-loaded callback a load operation registers with the persistent manager's threaded
// loads (userData: the operation's TimeSliceAwakeFromLoadQueue). Loading thread.
void OnObjectLoadedThreaded(Object* object, void* userData);

// The asynchronous upload manager's answer for one object: its pending upload, or false. None is
// installed until textures and meshes exist.
using PendingUploadQuery = bool (*)(Object& object, const AsyncUploadHandle** handle, uint64_t* version);
void SetPendingUploadQuery(PendingUploadQuery query);

// Milliseconds since `start` (a steady-clock nanosecond count), rounded to the nearest integer.
int64_t ElapsedMillisecondsRounded(uint64_t startNanoseconds);
uint64_t NowNanoseconds();
