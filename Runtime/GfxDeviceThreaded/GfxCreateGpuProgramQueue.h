#pragma once
// The requests to create GPU programs on the thread that owns the real device: any thread pushes a
// request and waits on the request's own semaphore; the graphics worker pops the requests in the
// order they were pushed (command 10203), creates each program and signals its requester. Owned by
// the GfxDeviceWorker.
//
// Threads: Push from any thread; Pop on the worker's thread only.
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AtomicQueue;
class GpuProgram;
struct GpuProgramCreationRecord;
using CreateGpuProgramOutput = GpuProgramCreationRecord;

// One request (the requester allocates it, under TempJobAlloc with alignment 8, and frees it once
// its semaphore was signalled).
struct GfxCreateGpuProgramRequest
{
    int32_t programType = 0;
    dynamic_array<uint8_t> code{kMemTempJobAlloc}; // a copy of the compiled program
    CreateGpuProgramOutput* output = nullptr;
    GpuProgram** result = nullptr; // where the worker stores the created program
    Semaphore semaphore;           // signalled once the program was created
};

class GfxCreateGpuProgramQueue
{
public:
    GfxCreateGpuProgramQueue();
    // Frees the nodes of requests nobody served; their requesters are never answered.
    ~GfxCreateGpuProgramQueue();
    GfxCreateGpuProgramQueue(const GfxCreateGpuProgramQueue&) = delete;
    GfxCreateGpuProgramQueue& operator=(const GfxCreateGpuProgramQueue&) = delete;

    // Any thread: appends the request (its node comes from the thread memory label).
    void Push(GfxCreateGpuProgramRequest* request);
    // Worker thread: the oldest request, or null when none waits.
    GfxCreateGpuProgramRequest* Pop();

private:
    AtomicQueue* m_Queue;
};
