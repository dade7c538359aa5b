/*
 * Holds the platform number in one process-wide atomic shared by the three functions.
 */
#include "Runtime/Export/ScriptPlatformOverride.h"

#include <atomic>

namespace
{
std::atomic<int32_t> s_Platform{kHandheldPlayerPlatform};
}

int32_t GetScriptPlatform()
{
    // Relaxed order is enough, as the number guards no other data.
    return s_Platform.load(std::memory_order_relaxed);
}

void SetScriptPlatformForTesting(int32_t platform)
{
    s_Platform.store(platform, std::memory_order_relaxed);
}

void ClearScriptPlatformForTesting()
{
    s_Platform.store(kHandheldPlayerPlatform, std::memory_order_relaxed);
}
