#pragma once
// The XR input registry's listeners, made at start in the order they hear of devices and destroyed
// at exit, before the registry. Main thread.
#include "Modules/XR/Subsystems/Input/XRInputListeners.h"
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputToISX.h"

struct XRInputListenerSet
{
    // Members in listener order.
    XRDisconnectedDeviceInfo disconnectedDevices;
    XRInputDevices devices;
    XRInputManager inputManager;
    XRInputToISX newInput;
    XRInputTracking tracking;
};

XRInputListenerSet& GetXRInputListeners();
// The registry (order -1) and the listeners (order 0).
void RegisterXRInputStatics();
