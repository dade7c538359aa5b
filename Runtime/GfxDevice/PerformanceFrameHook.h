#pragma once
// The engine-wide per-frame performance hook: one function the player calls once a frame, at the
// end of its present step, when the device's draw-call and batch counts of that frame are final.
// Performance reporting sets it while it is registered and clears it at its clean-up.
//
// Threads: set and called on the main thread.

using PerformanceFrameHook = void (*)();

// Null clears the hook.
void SetPerformanceFrameHook(PerformanceFrameHook hook);
PerformanceFrameHook GetPerformanceFrameHook();
// Calls the hook when one is set.
void InvokePerformanceFrameHook();
