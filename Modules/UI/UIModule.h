#pragma once
// The canvas module: the canvas, canvas renderer and canvas group components, the canvas manager with
// its frame steps (driving screen-space canvases' rect transforms, placing camera canvases, announcing
// canvas rendering to script code, syncing changed renderers into their canvas's elements), and the
// natives of its script classes ("QuarnEngine.UIModule.dll"): the canvas renderer's state and vertex
// streams, the rectangle hit test and pixel snapping, and the UI profiler's samples and markers; the
// batch build and the drawing of overlay canvases per display.
struct ProfilerMarker;

// The module's profiler markers, made once at program load.
enum class CanvasMarker
{
    Layout,
    Render,
    RenderOverlays,
    BuildBatch,
    SyncTransform,
    SyncWorldRect,
    SyncClipRect,
    RenderingRenderOverlays,
    RenderSubBatch,
    Count,
};
const ProfilerMarker& GetCanvasMarker(CanvasMarker marker);

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_UI();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_UI();
