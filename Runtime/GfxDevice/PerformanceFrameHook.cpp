/*
 * Keeps one process-wide function pointer, without locking; setting a hook replaces the one before
 * it, and invoking does nothing while none is set.
 */
#include "Runtime/GfxDevice/PerformanceFrameHook.h"

namespace PerformanceFrameHookCpp
{
PerformanceFrameHook s_Hook = nullptr;
} // namespace PerformanceFrameHookCpp

void SetPerformanceFrameHook(PerformanceFrameHook hook)
{
    PerformanceFrameHookCpp::s_Hook = hook;
}

PerformanceFrameHook GetPerformanceFrameHook()
{
    return PerformanceFrameHookCpp::s_Hook;
}

void InvokePerformanceFrameHook()
{
    if (PerformanceFrameHookCpp::s_Hook != nullptr)
        PerformanceFrameHookCpp::s_Hook();
}
