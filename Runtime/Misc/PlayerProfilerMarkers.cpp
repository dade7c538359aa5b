/*
 * Creates the player's markers from one constant table, in which each row pairs a name and a
 * category with the storage to fill. A single pass walks the rows in order and gives them all the
 * same flags. Fifteen markers stay private to this code and the sixteenth is a global, so that
 * other code can raise it.
 */
#include "Runtime/Misc/PlayerProfilerMarkers.h"

#include "Runtime/Profiler/ProfilerCategory.h"

ProfilerMarker gPlayerEndOfFrameMarker;

namespace PlayerProfilerMarkersCpp
{
// Shown in captures but excluded from script-side marker listings.
constexpr uint16_t kPlayerMarkerFlags = 8;

struct MarkerRecord
{
    const char* name;
    uint16_t category;
    ProfilerMarker* marker;
};

ProfilerMarker s_Markers[15];

// The private rows use elements 0 to 14 once each and the PlayerEndOfFrame row takes the global,
// hence sixteen rows for an array of 15. A new row needs a marker of its own.
const MarkerRecord kMarkers[] = {
    {"Initialize Player", kProfilerCategoryLoading, &s_Markers[0]},
    {"Initialize Graphics", kProfilerCategoryRender, &s_Markers[1]},
    {"LoadFirstScene", kProfilerCategoryLoading, &s_Markers[2]},
    {"PlayerInitState", kProfilerCategoryOther, &s_Markers[3]},
    {"Device.Present", kProfilerCategoryRender, &s_Markers[4]},
    {"Graphics.PresentAndSync", kProfilerCategoryRender, &s_Markers[5]},
    {"PlayerEndOfFrame", kProfilerCategoryScripts, &gPlayerEndOfFrameMarker},
    {"PlayerCleanupCachedData", kProfilerCategoryGUI, &s_Markers[6]},
    {"XR.WaitForTargetFPS", kProfilerCategoryVSync, &s_Markers[7]},
    {"Loading.UpdateWebStream", kProfilerCategoryPlayerLoop, &s_Markers[8]},
    {"Loading.UpdatePreloading", kProfilerCategoryPlayerLoop, &s_Markers[9]},
    {"Cleanup Unused Cached Data", kProfilerCategoryPlayerLoop, &s_Markers[10]},
    {"ProcessRemoteInput", kProfilerCategoryOther, &s_Markers[11]},
    {"GlobalEventQueue", kProfilerCategoryPlayerLoop, &s_Markers[12]},
    {"SwitchToStandaloneDefaultSettings", kProfilerCategoryLoading, &s_Markers[13]},
    {"Initialize All BuiltinResources", kProfilerCategoryLoading, &s_Markers[14]},
};

bool s_Created = false;
} // namespace PlayerProfilerMarkersCpp

void RegisterPlayerProfilerMarkers()
{
    using namespace PlayerProfilerMarkersCpp;
    // A marker linked twice would tie the global list into a cycle.
    if (s_Created)
        return;
    // A plain bool without a lock, so calls must not overlap on two threads.
    s_Created = true;
    for (const MarkerRecord& record : kMarkers)
        ProfilerMarker::Create(*record.marker, record.category, record.name, kPlayerMarkerFlags);
}
