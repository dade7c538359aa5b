/*
 * Fills one shared set of render loop and shadow markers from a table that pairs each marker
 * member with its profiler name. The filling sits in the constructor of a derived type, so
 * GetRenderLoopMarkers can keep a complete object in a function static and hand it out as a const
 * base reference. The first call does the work and later calls return the same object.
 */
#include "Runtime/Camera/ScriptableRenderLoop/RenderLoopMarkers.h"

namespace RenderLoopMarkersCpp
{
struct Made : RenderLoopMarkers
{
    Made()
    {
        struct Entry
        {
            // A pointer to member names the field without an object, so the table can be a
            // compile-time constant; the loop below binds it to this.
            ProfilerMarker RenderLoopMarkers::*marker;
            const char* name;
        };
        // A marker field added to the base struct needs a row here, or the loop never creates it.
        static constexpr Entry kEntries[] = {
            {&RenderLoopMarkers::prepare, "RenderLoop.Prepare"},
            {&RenderLoopMarkers::sort, "RenderLoop.Sort"},
            {&RenderLoopMarkers::draw, "RenderLoop.Draw"},
            {&RenderLoopMarkers::newBatcherDraw, "RenderLoopNewBatcher.Draw"},
            {&RenderLoopMarkers::scheduleDraw, "RenderLoop.ScheduleDraw"},
            {&RenderLoopMarkers::standardApplyShader, "StdRender.ApplyShader"},
            {&RenderLoopMarkers::pipelineBatcherApplyShader, "SRPBRender.ApplyShader"},
            {&RenderLoopMarkers::shadowSort, "Shadows.Sort"},
            {&RenderLoopMarkers::shadowSplitAndSortCasters, "Shadows.SplitAndSortCasters"},
            {&RenderLoopMarkers::shadowExtractCasters, "Shadows.ExtractCasters"},
            {&RenderLoopMarkers::shadowDraw, "Shadows.Draw"},
            {&RenderLoopMarkers::shadowNewBatcherDraw, "ShadowLoopNewBatcher.Draw"},
            {&RenderLoopMarkers::shadowPrepareDraw, "Shadows.PrepareDrawShadows"},
            {&RenderLoopMarkers::shadowExecuteDraw, "Shadows.ExecuteDrawShadows"},
            {&RenderLoopMarkers::shadowScheduleRenderJobs, "Shadows.ScheduleRenderJobs"},
            {&RenderLoopMarkers::shadowExtractPassContext, "Shadows.ExtractShaderPassContext"},
            {&RenderLoopMarkers::standardShadowApplyShader, "StdShadow.ApplyShader"},
            {&RenderLoopMarkers::pipelineBatcherShadowApplyShader, "SRPBShadow.ApplyShader"},
        };
        // Markers are created in place and linked into a global list, so this object must neither
        // move nor be copied.
        for (const Entry& entry : kEntries)
            ProfilerMarker::Create(this->*entry.marker, kRenderLoopMarkerCategory, entry.name, 0);
    }
};
} // namespace RenderLoopMarkersCpp

const RenderLoopMarkers& GetRenderLoopMarkers()
{
    // Made once: a marker linked twice would tie the global marker list into a cycle.
    static const RenderLoopMarkersCpp::Made s_Markers;
    return s_Markers;
}
