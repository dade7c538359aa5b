/*
 * Creates the canvas profiler markers while the program loads and ties the canvas module into the
 * module registry. The markers do not depend on the module being loaded: the registry's initialise
 * and clean-up handlers only switch a flag, while the marker table stays filled for the whole run.
 */
#include "Modules/UI/UIModule.h"

#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <cstdint>

namespace UIModuleCpp
{
bool s_Loaded = false;

// The canvas categories beyond the profiler's named ones.
constexpr uint16_t kProfilerCategoryUILayout = 26;
constexpr uint16_t kProfilerCategoryUIRender = 27;
constexpr uint16_t kCanvasMarkerFlags = 8;
constexpr int kMarkerCount = static_cast<int>(CanvasMarker::Count);

ProfilerMarker s_Markers[kMarkerCount];

bool CreateMarkers()
{
    struct Entry
    {
        uint16_t category;
        const char* name;
    };
    // The rows are matched to CanvasMarker by position alone, so RenderSubBatch, value 8, takes
    // the ninth row. A new enumerator needs its row at the same place; one left out would give a
    // marker with a null name.
    const Entry entries[kMarkerCount] = {
        {kProfilerCategoryUILayout, "Layout"},
        {kProfilerCategoryUIRender, "Render"},
        {kProfilerCategoryRender, "Canvas.RenderOverlays"},
        {kProfilerCategoryRender, "Canvas.BuildBatch"},
        {kProfilerCategoryRender, "CanvasRenderer.SyncTransform"},
        {kProfilerCategoryRender, "CanvasRenderer.SyncWorldRect"},
        {kProfilerCategoryRender, "CanvasRenderer.SyncClipRect"},
        {kProfilerCategoryUIRender, "UI.Rendering.RenderOverlays"},
        {kProfilerCategoryRender, "Canvas.RenderSubBatch"},
    };
    for (int i = 0; i < kMarkerCount; ++i)
        ProfilerMarker::Create(s_Markers[i], entries[i].category, entries[i].name, kCanvasMarkerFlags);
    return true;
}
// Once, at program load: a marker linked twice would tie the global list into a cycle.
const bool s_MarkersCreated = CreateMarkers();
} // namespace UIModuleCpp

const ProfilerMarker& GetCanvasMarker(CanvasMarker marker)
{
    // Not range-checked: CanvasMarker::Count is a size, and passing it would read one past the
    // end.
    return UIModuleCpp::s_Markers[static_cast<int>(marker)];
}

bool IsModuleLoaded_UI()
{
    return UIModuleCpp::s_Loaded;
}

void RegisterModule_UI()
{
    ModuleDescription module;
    module.name = "UI";
    module.initialize = [] { UIModuleCpp::s_Loaded = true; };
    module.cleanup = [] { UIModuleCpp::s_Loaded = false; };
    RegisterModule(module);
}
