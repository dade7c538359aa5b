#pragma once
// The trace function XR plug-ins find in the plug-in interface registry: printf-style text to the
// console, after "[XR] ", cut to 1023 characters. A runtime static whose constructor registers the
// table. Any thread.
#include "Runtime/GfxDevice/PluginInterface.h"

#include <cstdint>

struct XRTraceInterface
{
    // verbosity: the console level (a LogType value).
    void (*Trace)(int32_t verbosity, const char* format, ...) __attribute__((format(printf, 2, 3)));
};
inline constexpr PluginInterfaceGUID kXRTraceInterfaceGUID{0xc633a7c9398b4a95ull, 0xc225399ed5a2328full};

class XRTrace
{
public:
    static constexpr size_t kBufferSize = 1024;
    XRTrace();
    virtual ~XRTrace() = default;
    XRTrace(const XRTrace&) = delete;
    XRTrace& operator=(const XRTrace&) = delete;
};

const XRTraceInterface& GetXRTraceInterface();
void RegisterXRTraceStatic();
