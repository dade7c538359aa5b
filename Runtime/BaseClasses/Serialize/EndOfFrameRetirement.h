#pragma once
// Memory that lock-free readers may still be probing (a table a concurrent cache just replaced) is
// freed only once the frame after the current one has ended. The player's end-of-frame queue lives
// above this layer, so the serialization caches reach it through a hook that the queue installs
// while it exists.
//
// Threads: the hook is installed and removed on the main thread during start-up and shutdown;
// RetireAtEndOfNextFrame may be called from any thread.

using RetireFunction = void (*)(void* userData);
// Queues run(userData) for the end of the next frame; false when nothing was queued.
using RetirementHook = bool (*)(RetireFunction run, void* userData);

// Null removes the hook.
void SetEndOfFrameRetirementHook(RetirementHook hook);
RetirementHook GetEndOfFrameRetirementHook();
bool HasEndOfFrameRetirementHook();

// Queues run(userData) for the end of the frame after the current one. False (nothing queued, the
// caller still owns what it wanted freed) when no end-of-frame queue exists.
bool RetireAtEndOfNextFrame(RetireFunction run, void* userData);
