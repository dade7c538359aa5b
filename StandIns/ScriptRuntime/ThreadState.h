#pragma once
// Per-thread runtime state (internal to the runtime): deferred releases, call depth, shadow stack.
#include "StandIns/ScriptRuntime/LabelAllocator.h"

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
    int32_t depth = 0;
    bool draining = false;
    int32_t frameDepth = 0;
    FrameRecord frames[kMaxRecordedFrames];
    Thread* record = nullptr;
};

// The calling thread's state, created on first use; null while the thread is being torn down.
ThreadState* GetThreadState();
} // namespace ScriptRuntime
