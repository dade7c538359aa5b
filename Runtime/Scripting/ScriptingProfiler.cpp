#include "Runtime/Scripting/ScriptingProfiler.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstdint>

namespace ScriptingProfilerCpp
{
// The event mask the hooks would ask the runtime for (every event kind the profiler follows).
constexpr int32_t kProfiledEvents = 63;

// The runtime's collection events that open and close a collection.
constexpr int32_t kGCEventStart = 6;
constexpr int32_t kGCEventEnd = 9;
// Shown in captures but excluded from script-side marker listings.
constexpr uint16_t kGCMarkerFlags = 8;

int32_t* s_State = nullptr;
ProfilerMarker s_GCCollectMarker;
bool s_MarkersCreated = false;
} // namespace ScriptingProfilerCpp

namespace ScriptingProfiler
{
void Initialize()
{
    using namespace ScriptingProfilerCpp;
    if (s_State != nullptr)
        return;
    s_State =
        static_cast<int32_t*>(AllocateWithLabel(sizeof(int32_t), kMemProfiler, alignof(int32_t), __FILE__, __LINE__));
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

void RegisterMarkers()
{
    using namespace ScriptingProfilerCpp;
    // A marker linked twice would tie the global list into a cycle.
    if (s_MarkersCreated)
        return;
    s_MarkersCreated = true;
    ProfilerMarker::Create(s_GCCollectMarker, kProfilerCategoryGC, "GC.Collect", kGCMarkerFlags);
}

const ProfilerMarker& GetGCCollectMarker()
{
    return ScriptingProfilerCpp::s_GCCollectMarker;
}

void OnGCEvent(int32_t event)
{
    using namespace ScriptingProfilerCpp;
    if (event == kGCEventStart)
        ProfilerMarker::Begin(s_GCCollectMarker);
    else if (event == kGCEventEnd)
        ProfilerMarker::End(s_GCCollectMarker);
}
} // namespace ScriptingProfiler
