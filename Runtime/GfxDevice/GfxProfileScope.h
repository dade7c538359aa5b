#pragma once
// GfxProfileScope: a device profiling section named by a profiler marker, opened on entry and
// closed on exit. The marker's CPU events stay with ProfilerMarkerScope; a render phase holds both.
#include "Runtime/GfxDevice/GfxDevice.h"

struct ProfilerMarker;

class GfxProfileScope
{
public:
    GfxProfileScope(GfxDevice& device, const ProfilerMarker& marker) : m_Device(device), m_Marker(marker)
    {
        m_Device.BeginGpuProfileSample(&m_Marker);
    }
    ~GfxProfileScope() { m_Device.EndGpuProfileSample(&m_Marker); }
    GfxProfileScope(const GfxProfileScope&) = delete;
    GfxProfileScope& operator=(const GfxProfileScope&) = delete;

private:
    GfxDevice& m_Device;
    const ProfilerMarker& m_Marker;
};
