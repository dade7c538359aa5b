/*
 * Formats a plug-in's message into a stack buffer and prints it to the console; constructing the
 * runtime static publishes the function table under its GUID.
 */
#include "Modules/XR/Tracing/XRTrace.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdarg>
#include <cstdio>

namespace XRTraceCpp
{
constinit RuntimeStatic<XRTrace, RuntimeStaticCreation::AtStartup> s_Trace(kMemVR);

__attribute__((format(printf, 2, 3))) void Trace(int32_t verbosity, const char* format, ...)
{
    char buffer[XRTrace::kBufferSize] = {};
    va_list arguments;
    va_start(arguments, format);
    // The size includes the terminator, so a 2000-character message loses its last 977 characters.
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // The text is passed as an argument, so a percent sign in it is not formatted again.
    PrintConsoleTyped(static_cast<LogType>(verbosity), "[XR] %s", buffer);
}

const XRTraceInterface s_Interface{&Trace};
} // namespace XRTraceCpp

XRTrace::XRTrace()
{
    GetPluginInterfaceRegistry()->AddInterface(kXRTraceInterfaceGUID,
                                               const_cast<XRTraceInterface*>(&XRTraceCpp::s_Interface));
}

const XRTraceInterface& GetXRTraceInterface()
{
    return XRTraceCpp::s_Interface;
}

void RegisterXRTraceStatic()
{
    XRTraceCpp::s_Trace.SetAllocationNames("VR", "XRTrace");
    XRTraceCpp::s_Trace.Register();
}
