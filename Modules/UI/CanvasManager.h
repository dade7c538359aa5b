#pragma once
// The one owner of the frame work of all canvases: the ordered list of the canvases drawn on their own
// (root canvases and nested ones that override sorting), the per-canvas sets of canvas renderers with
// changes their canvas's elements lack, and the canvas steps of the frame: driving the rect
// transforms of screen-space canvases, placing camera canvases, announcing canvas rendering to script
// code, syncing the changed renderers and drawing the overlay canvases of each display after its
// cameras. Made by the canvas class's start-up hook, destroyed by its clean-up.
//
// Threads: main thread.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>

class Camera;
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    CanvasManager();
    ~CanvasManager();
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    // Overlay canvases go before the first listed canvas whose sorting order is greater; others are
    // appended. A listed canvas is not added twice.
    void AddCanvas(Canvas& canvas);
    // Also drops the canvas's dirty set; nothing for a canvas not listed.
    void RemoveCanvas(Canvas& canvas);
    void SortCanvases();
    // The list length for a canvas not listed.
    int32_t GetCanvasRenderOrder(const Canvas& canvas) const;
    const dynamic_array<Canvas*>& GetCanvases() const { return m_Canvases; }
    bool IsListed(const Canvas& canvas) const;

    // Only for a canvas whose game object is active.
    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRendererSet(Canvas* canvas);
    bool IsDirty(Canvas* canvas, const CanvasRenderer& renderer) const;
    // Syncs every renderer of the canvas's set in set order, then empties the set.
    void SyncDirtyRenderers(Canvas& canvas, JobFence& batchFence);

    void UpdateCanvasRectTransforms();
    void PlaceCameraCanvases();
    // The script event announcing canvas rendering, then each listed canvas's renderer sync.
    void UpdateCanvases();

    // Draws the overlay canvases whose root targets the display, in list order; a display with none is
    // left untouched (no clear, no viewport change).
    void RenderOverlays(int32_t display);
    // Queues the camera and world canvases, in list order, as render nodes of the listed cameras whose
    // display is active and matches (-1: any): canvases outer, cameras inner, one counter for all.
    void EmitGeometryForCameras(const dynamic_array<int32_t>& cameraIDs, int32_t display);
    // The same for one camera rendered on request, which gets nodes even when disabled.
    void EmitGeometryForCamera(Camera& camera);
    // Clears the stencil, sets the viewport and screen parameters to the display's size and the UI
    // passes' depth test to always.
    static void PrepareOverlayRendering(int32_t display);

    // True when a is drawn first: overlay, then camera, then world canvases; camera canvases farther
    // first, overlays by sorting order, ties by instance ID.
    static bool CompareCanvases(Canvas* a, Canvas* b);

    // When the canvas's flags ask for it: releases its links and links its renderers and nested-canvas
    // placeholders again in hierarchy order, then asks for a batch build.
    void RebuildElementOrder(Canvas& canvas);

private:

    dynamic_array<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

// The global depth comparison of the UI passes (UIShaderNames::kGUIZTestMode).
void SetGUIZTestMode(float compare);

// Null outside the canvas class's start-up and clean-up.
CanvasManager* GetCanvasManager();
void InitializeCanvasManager();
void CleanupCanvasManager();
