#pragma once
// Per-thread runtime state (internal to the runtime): deferred releases, call depth, shadow stack.
#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "StandIns/ScriptRuntime/ObjectSlabHeap.h"

#include <atomic>

#include <cstdint>

namespace System
{
class Object;
}

namespace ScriptRuntime
{
class Method;
struct Thread;

struct FrameRecord
{
    enum Kind : uint8_t
    {
        kMethod,
        kSignature,
    };
    Kind kind;
    const void* data; // Method* or a C++ function signature
};

struct ThreadState
{
    static constexpr int32_t kMaxRecordedFrames = 256; // deeper frames count but are not named

    RuntimeVector<System::Object*> deferred; // each entry owns one count
    ObjectSlabHeap blocks;                   // the slabs this thread carves small objects from
    // What this thread allocated minus what it freed (objects may die on another thread, so either may
    // go below 0). Written only by this thread, without locked instructions; the heap statistics add
    // every thread's share to what ended threads left in the runtime's totals.
    std::atomic<int64_t> liveBytes{0};
    std::atomic<int64_t> liveObjects{0};
    std::atomic<int64_t> allocatedObjects{0}; // ever, never lowered
    int32_t depth = 0;
    bool draining = false;
    int32_t frameDepth = 0;
    FrameRecord frames[kMaxRecordedFrames];
    Thread* record = nullptr;
    // The object whose method each recorded frame runs (null for none). Instead of a count, these are
    // roots: another thread's drain keeps such an object and the cycle collector counts it as held
    // from outside, so nothing dies in the middle of a call. Written only by the owning thread;
    // publishedDepth tells readers on other threads how many entries are live.
    std::atomic<System::Object*> frameTargets[kMaxRecordedFrames] = {};
    std::atomic<int32_t> publishedDepth{0};
};

// The calling thread's state, created on first use; null while the thread is being torn down.
ThreadState* GetThreadState();
// The calling thread's state goes (its deferred releases run, its slabs are freed or left ownerless).
// threadEnds: no state is made for the thread again; else a later use makes a new one.
void ReleaseThreadState(bool threadEnds);
// The same once created (null before the first GetThreadState on this thread), for inline fast paths.
extern thread_local constinit ThreadState* t_CurrentThreadState;

// Whether the object is the target of a running frame on any thread (main-thread drains skip the
// scan while no other thread has a state).
bool IsFrameTargetOnAnyThread(const System::Object* object);
// Calls fn with every running frame's target on every thread (the cycle collector's roots).
void ForEachFrameTarget(void (*fn)(System::Object* target, void* context), void* context);
} // namespace ScriptRuntime
