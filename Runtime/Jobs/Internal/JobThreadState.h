#pragma once
// Per-thread values of the job system: whether the thread is a job worker, the semaphore a thread
// sleeps on while it waits for a job group, and the thread-index slot every worker holds for its
// life (the slot also selects the thread's abort context for natively compiled jobs). Each function
// acts on the calling thread.
#include <cstdint>

class Semaphore;

namespace JobThreadState
{
// Slots for every worker the job queues may start: 128 main workers, 16 background workers and the
// analytics service's one worker.
constexpr int kThreadIndexSlotCount = 128 + 16 + 1;
// ORed into the stored slot number, so that slot 0 differs from "no slot".
constexpr uint32_t kThreadIndexMarker = 0x10000000u;
// Mode bits of a script job run on the thread: a script method, or a natively compiled function
// (whose failure returns to the slot's abort context).
constexpr uint32_t kThreadIndexScriptJobMode = 0x20000000u;
constexpr uint32_t kThreadIndexCompiledJobMode = 0x40000000u;
// The slot number of a thread word: the marker and mode bits cleared.
constexpr uint32_t kThreadIndexSlotMask =
    ~(kThreadIndexMarker | kThreadIndexScriptJobMode | kThreadIndexCompiledJobMode);

bool IsJobWorkerThread();
void SetJobWorkerThread(bool isWorker);

// Created on first use; lives until the thread ends.
Semaphore& GetWaitSemaphore();

// Takes a free slot for the calling thread; false (and no slot) when every slot is taken.
bool AcquireThreadIndex();
// Returns the calling thread's slot, if it holds one.
void ReleaseThreadIndex();
// The slot number ORed with kThreadIndexMarker and any mode bits, or 0 when the thread holds none.
uint32_t GetThreadIndexWord();
// Replaces the word of a thread that holds a slot (to set or restore mode bits); the slot stays.
void SetThreadIndexWord(uint32_t word);
} // namespace JobThreadState
