#pragma once
// The per-frame update of one canvas and its nested canvases: waits for its last build, aligns a
// camera canvas when asked, rebuilds the element order when the hierarchy changed, syncs the changed
// renderers and starts the batch build when the batches changed. Main thread.
#include <cstdint>

class Canvas;

void UpdateBatches(Canvas& canvas, bool alignWithCamera);
// The product of the enabled canvas groups' alpha at and above the canvas, up to the first that ignores
// its parents.
float GetCanvasGroupChainAlpha(Canvas& canvas);
// 120 without a rect transform; else the larger side of its rectangle times the root's sorting bucket
// size (0 meaning 0.1), at least 1.
int32_t GetDepthGridCellSize(Canvas& canvas);
