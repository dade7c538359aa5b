#include "Runtime/Scripting/ScriptingProfiler.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstdint>

namespace ScriptingProfilerCpp
{
// The event mask the hooks would ask the runtime for (every event kind the profiler follows).
constexpr int32_t kProfiledEvents = 63;

int32_t* s_State = nullptr;
} // namespace ScriptingProfilerCpp

namespace ScriptingProfiler
{
void Initialize()
{
    using namespace ScriptingProfilerCpp;
    if (s_State != nullptr)
        return;
    s_State = static_cast<int32_t*>(AllocateWithLabel(sizeof(int32_t), kMemProfiler, alignof(int32_t), __FILE__, __LINE__));
    *s_State = kProfiledEvents;
    // The runtime has no profiler or GC event installation: nothing to hand the callbacks to.
}

void Cleanup()
{
    using namespace ScriptingProfilerCpp;
    FreeWithLabel(s_State, kMemProfiler);
    s_State = nullptr;
}

bool IsInitialized()
{
    return ScriptingProfilerCpp::s_State != nullptr;
}
} // namespace ScriptingProfiler
