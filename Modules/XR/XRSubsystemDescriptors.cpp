/*
 * Gives native plug-ins a table of functions through which they register subsystem descriptors or
 * send requests to the XR device module. A descriptor passes from the table's RegisterDescriptor
 * to the registry, which checks its ID against the build's enabled VR devices and keeps one entry
 * per ID. The XR profiler markers are also created here, on first request.
 */
#include "Modules/XR/XRSubsystemDescriptors.h"

#include "Runtime/GfxDevice/XRDeviceModule.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace XRSubsystemDescriptorsCpp
{
// constinit makes the compiler reject any run-time initialisation, so this object doesn't depend
// on the order in which other files' globals are constructed.
constinit RuntimeStatic<XRSubsystemDescriptorRegistry> s_Registry(kMemVR);

constexpr uint16_t kMarkerFlags = 8;
constexpr uint16_t kGPUCategory = 18;
constexpr uint16_t kVRCategory = 22;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    // The loop ends at the shorter text's terminator, so equality needs both to end together:
    // "abc" against "abcd" compares the terminator with 'd' and fails.
    return *a == *b;
}

void RegisterDescriptor(const XRSubsystemDescriptor* descriptor)
{
    // A descriptor that arrives before the build settings exist is dropped, and the plug-in isn't
    // told, as the function returns nothing.
    const BuildSettings* settings = GetBuildSettingsIfPresent();
    if (descriptor == nullptr || settings == nullptr)
        return;
    GetXRSubsystemDescriptorRegistry().Register(*descriptor, settings->m_EnabledVRDevices);
}

void RequestDeviceModule()
{
    if (IXRDeviceModule* module = GetXRDeviceModule())
        module->OnSubsystemRequest();
}

void RequestDeviceModuleWith(void* argument)
{
    if (IXRDeviceModule* module = GetXRDeviceModule())
        module->OnSubsystemRequestWith(argument);
}

const XRSubsystemInterface s_Interface{&RegisterDescriptor, &RequestDeviceModule, &RequestDeviceModuleWith};
} // namespace XRSubsystemDescriptorsCpp

bool XRSubsystemDescriptorRegistry::Register(const XRSubsystemDescriptor& descriptor,
                                             const dynamic_array<core::string>& enabledDevices)
{
    // The ID is read up to its terminator or the end of its field, whichever comes first.
    char id[XRSubsystemDescriptor::kIdCapacity + 1] = {};
    // The local copy is one byte longer than the field and zero-filled, so an ID that uses all 64
    // characters is still terminated for the comparisons below.
    std::memcpy(id, descriptor.m_Id, XRSubsystemDescriptor::kIdCapacity);
    bool enabled = false;
    for (const core::string& device : enabledDevices)
        enabled |= XRSubsystemDescriptorsCpp::EqualIgnoringAsciiCase(device.c_str(), id);
    // Refusal comes before the list is touched, so an earlier descriptor with this ID survives.
    if (!enabled)
        return false;
    // Unlike the device check, this comparison is case-sensitive: "Abc" and "abc" count as two
    // IDs. The length limit matters because a stored m_Id may lack a terminator.
    for (size_t i = 0; i < m_Descriptors.size(); ++i)
        if (std::strncmp(m_Descriptors[i].m_Id, id, XRSubsystemDescriptor::kIdCapacity) == 0)
        {
            m_Descriptors.erase(m_Descriptors.begin() + i);
            // One match is enough, since each registration removes its predecessor before it
            // appends; leaving also avoids going on with an index that the erase has shifted.
            break;
        }
    m_Descriptors.push_back(descriptor);
    return true;
}

XRSubsystemDescriptorRegistry& GetXRSubsystemDescriptorRegistry()
{
    return *XRSubsystemDescriptorsCpp::s_Registry;
}

void RegisterXRSubsystemInterface()
{
    GetPluginInterfaceRegistry()->AddInterface(kXRSubsystemInterfaceGUID,
                                               const_cast<XRSubsystemInterface*>(&XRSubsystemDescriptorsCpp::s_Interface));
}

const XRProfilerMarkers& GetXRProfilerMarkers()
{
    using namespace XRSubsystemDescriptorsCpp;
    static XRProfilerMarkers s_Markers;
    // The initialiser of a function-local static runs once, so the lambda fills s_Markers on the
    // first call and later calls go straight to the return.
    static const bool s_Created = []
    {
        ProfilerMarker::Create(s_Markers.m_WaitForGPU, kGPUCategory, "XR.WaitForGPU", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_CheckForDevice, kVRCategory, "XR.CheckForDevice", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_UpdateInput, kVRCategory, "XR.UpdateInput", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_Blit, kVRCategory, "XR.Blit", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_SetRenderTarget, kVRCategory, "XR.SetRenderTarget", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_DeviceSDK, kVRCategory, "XR.DeviceSDK", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_MirrorToGameView, kVRCategory, "XR.MirrorToGameView", kMarkerFlags);
        ProfilerMarker::Create(s_Markers.m_BlitDepth, kVRCategory, "XR.BlitDepth", kMarkerFlags);
        s_Markers.m_MainTex.Init("_MainTex");
        return true;
    }();
    (void)s_Created;
    return s_Markers;
}
