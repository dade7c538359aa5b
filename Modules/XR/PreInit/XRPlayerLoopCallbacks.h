#pragma once
// The ten lists through which XR code hooks into the player loop and the frame. The object's
// constructor fills the three XR step slots of the player loop and the player's three XR frame
// hooks, so the lists run from the first frame; each step and hook only raises its lists. A
// runtime static created first of the XR objects (order -100). Main thread.
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstdint>

// The pause list's callbacks chain one result: each gets the paused flag and the result of the
// callbacks before it, which it may change (true when nothing changed it).
using XRPauseCallbackArray = CallbackArray<bool, bool&>;

struct XRPlayerLoopCallbacks
{
    static constexpr int32_t kStaticOrder = -100;

    XRPlayerLoopCallbacks();
    ~XRPlayerLoopCallbacks();
    XRPlayerLoopCallbacks(const XRPlayerLoopCallbacks&) = delete;
    XRPlayerLoopCallbacks& operator=(const XRPlayerLoopCallbacks&) = delete;

    CallbackArray<> earlyUpdateA;  // "Initialization/XREarlyUpdate", first
    CallbackArray<> earlyUpdateB;  // "Initialization/XREarlyUpdate", after earlyUpdateA
    CallbackArray<> update;        // "EarlyUpdate/XRUpdate"
    CallbackArray<> fixedUpdate;   // "FixedUpdate/XRFixedUpdate", every fixed step
    CallbackArray<> frameStarted;  // the player's frame-started hook
    CallbackArray<> frameComplete; // the player's frame-complete hook
    CallbackArray<> postPresent;   // the player's post-present hook
    XRPauseCallbackArray pause;    // the player paused (true) or resumed (false)
    CallbackArray<> spare;         // never raised
    CallbackArray<> afterGPUSync;  // after the frame-started hook's GPU wait
    // When set, the frame-started hook waits for the GPU before its list.
    bool gpuSync = false;

    // The pause list raised with the chained result (the engine's pause notification calls it).
    bool RaisePause(bool paused);

private:
    uint32_t m_HeldFence = 0; // the fence the GPU wait waits on; 0 when none is held
    friend void RaiseXRFrameStarted();
};

// The singleton, created on first use.
XRPlayerLoopCallbacks& GetXRPlayerLoopCallbacks();
// The step and hook functions, as the player loop calls them.
void RaiseXREarlyUpdate();
void RaiseXRUpdate();
void RaiseXRFixedUpdate();
void RaiseXRFrameStarted();
void RaiseXRFrameComplete();
void RaiseXRFramePostPresent();
// Registers the static with the init and clean-up registry (the XR module's start-up).
void RegisterXRPlayerLoopCallbacksStatic();
