/*
 * Connects the player loop to the XR callback lists: the constructor writes plain functions into
 * the loop's step and hook slots, and each of those fetches the singleton and invokes its lists.
 * The pause notification takes another route, registered with the object as user data and passed
 * to RaisePause. The frame-started hook does more than raise a list, since it can first block
 * until the GPU has caught up.
 */
#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace XRPlayerLoopCallbacksCpp
{
constinit RuntimeStatic<XRPlayerLoopCallbacks, RuntimeStaticCreation::AtStartup> s_Callbacks(
    kMemVR, XRPlayerLoopCallbacks::kStaticOrder);

void OnPlayerPauseChanged(void* userData, bool paused)
{
    // The notification returns nothing, so the chained result is dropped here; only direct callers
    // of RaisePause see it.
    static_cast<XRPlayerLoopCallbacks*>(userData)->RaisePause(paused);
}
} // namespace XRPlayerLoopCallbacksCpp

XRPlayerLoopCallbacks::XRPlayerLoopCallbacks()
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kInitializationXREarlyUpdate] = &RaiseXREarlyUpdate;
    table.callbacks[kEarlyUpdateXRUpdate] = &RaiseXRUpdate;
    table.callbacks[kFixedUpdateXRFixedUpdate] = &RaiseXRFixedUpdate;
    table.hooks.xrFrameStarted = &RaiseXRFrameStarted;
    table.hooks.xrFrameComplete = &RaiseXRFrameComplete;
    table.hooks.xrFramePostPresent = &RaiseXRFramePostPresent;
    // The object goes in as user data, and the destructor must unregister with the same function
    // and pointer pair.
    GetGlobalCallbacks().playerPauseChanged.Register(&XRPlayerLoopCallbacksCpp::OnPlayerPauseChanged, this);
}

XRPlayerLoopCallbacks::~XRPlayerLoopCallbacks()
{
    GetGlobalCallbacks().playerPauseChanged.Unregister(&XRPlayerLoopCallbacksCpp::OnPlayerPauseChanged, this);
}

bool XRPlayerLoopCallbacks::RaisePause(bool paused)
{
    // Callbacks get this variable by reference, one after another, so an empty list yields true
    // and the last one to write it decides.
    bool result = true;
    pause.Invoke(paused, result);
    return result;
}

XRPlayerLoopCallbacks& GetXRPlayerLoopCallbacks()
{
    return *XRPlayerLoopCallbacksCpp::s_Callbacks;
}

void RaiseXREarlyUpdate()
{
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    callbacks.earlyUpdateA.Invoke();
    callbacks.earlyUpdateB.Invoke();
}

void RaiseXRUpdate()
{
    GetXRPlayerLoopCallbacks().update.Invoke();
}

void RaiseXRFixedUpdate()
{
    GetXRPlayerLoopCallbacks().fixedUpdate.Invoke();
}

void RaiseXRFrameStarted()
{
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    // The wait needs a graphics device; without one the hook goes straight to the frameStarted
    // list, and afterGPUSync isn't raised.
    if (callbacks.gpuSync && IsGfxDevice())
    {
        ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::WaitForPresent);
        GfxDevice& device = GetGfxDevice();
        // A fence is inserted only when none is held. Clearing the handle after the wait makes the
        // next frame insert a new one instead of waiting on one already passed.
        if (callbacks.m_HeldFence == 0)
            callbacks.m_HeldFence = device.InsertCPUFence();
        device.WaitOnCPUFence(callbacks.m_HeldFence);
        callbacks.m_HeldFence = 0;
        callbacks.afterGPUSync.Invoke();
    }
    callbacks.frameStarted.Invoke();
}

void RaiseXRFrameComplete()
{
    GetXRPlayerLoopCallbacks().frameComplete.Invoke();
}

void RaiseXRFramePostPresent()
{
    GetXRPlayerLoopCallbacks().postPresent.Invoke();
}

void RegisterXRPlayerLoopCallbacksStatic()
{
    XRPlayerLoopCallbacksCpp::s_Callbacks.SetAllocationNames("VR", "XRPlayerLoopCallbacks");
    XRPlayerLoopCallbacksCpp::s_Callbacks.Register();
}
