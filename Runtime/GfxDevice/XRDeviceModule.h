#pragma once
// The XR device module as the graphics device reaches it: its present-wait hook and its request
// entry. An XR module registers itself when it starts; without one (this host has no XR runtime)
// GetXRDeviceModule is null and the device's XR requests reach nothing. Main thread.
#include <cstdint>

class IXRDeviceModule
{
public:
    virtual ~IXRDeviceModule() = default;
    // True when the XR module waits for the previous present itself, so the client must not.
    virtual bool WaitForPresent() = 0;
    // Receives GfxDevice::NotifyXRDevice.
    virtual void OnDeviceRequest(uint32_t request, uint32_t argument) = 0;
    // The two requests plug-ins reach through the XR subsystem interface; a module without them
    // ignores them.
    virtual void OnSubsystemRequest() {}
    virtual void OnSubsystemRequestWith(void* argument) {}
};

IXRDeviceModule* GetXRDeviceModule();
void SetXRDeviceModule(IXRDeviceModule* module);
