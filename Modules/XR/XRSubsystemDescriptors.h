#pragma once
// The XR subsystem descriptors native plug-ins hand the engine through the plug-in interface
// registry, kept when the build enables the device they name; and the XR profiler markers. Main
// thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A plug-in's descriptor record; only its ID, a NUL-terminated text at its start, is read here.
struct XRSubsystemDescriptor
{
    static constexpr size_t kSize = 864;
    static constexpr size_t kIdCapacity = 64;
    char m_Id[kIdCapacity];
    uint8_t m_Data[kSize - kIdCapacity];
};
static_assert(sizeof(XRSubsystemDescriptor) == XRSubsystemDescriptor::kSize);

// The table plug-ins find under kXRSubsystemInterfaceGUID.
struct XRSubsystemInterface
{
    void (*RegisterDescriptor)(const XRSubsystemDescriptor* descriptor);
    // Forwarded to the XR device module when one is present.
    void (*RequestDeviceModule)();
    void (*RequestDeviceModuleWith)(void* argument);
};
inline constexpr PluginInterfaceGUID kXRSubsystemInterfaceGUID{0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull};

class XRSubsystemDescriptorRegistry
{
public:
    // Kept when its ID equals an enabled device name, ASCII letter case aside; an earlier
    // descriptor with the same ID is replaced by the newer, which goes last.
    bool Register(const XRSubsystemDescriptor& descriptor, const dynamic_array<core::string>& enabledDevices);
    const dynamic_array<XRSubsystemDescriptor>& GetDescriptors() const { return m_Descriptors; }
    void Clear() { m_Descriptors.clear_dealloc(); }

private:
    dynamic_array<XRSubsystemDescriptor> m_Descriptors{kMemVR};
};

XRSubsystemDescriptorRegistry& GetXRSubsystemDescriptorRegistry();
// Adds the plug-in table to the plug-in interface registry; its registration checks the build
// settings' enabled VR devices.
void RegisterXRSubsystemInterface();

struct XRProfilerMarkers
{
    ProfilerMarker m_WaitForGPU;
    ProfilerMarker m_CheckForDevice;
    ProfilerMarker m_UpdateInput;
    ProfilerMarker m_Blit;
    ProfilerMarker m_SetRenderTarget;
    ProfilerMarker m_DeviceSDK;
    ProfilerMarker m_MirrorToGameView;
    ProfilerMarker m_BlitDepth;
    // The texture the depth blit samples.
    FastPropertyName m_MainTex;
};
// Created on first use.
const XRProfilerMarkers& GetXRProfilerMarkers();
