/*
 * Brings one canvas's elements up to date and starts its batch build, then does the same for each
 * nested canvas. The steps share the canvas's render data, so the fence wait comes before anything
 * touches it, and ordering and syncing come before the build that reads it.
 */
#include "Modules/UI/CanvasUpdate.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchBuild.h"
#include "Modules/UI/CanvasBatchSort.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cmath>

namespace CanvasUpdateCpp
{
constexpr float kDefaultBucketSize = 0.1f;

float BucketSizeOf(Canvas& canvas)
{
    const float size = canvas.GetRootCanvas().GetSortingBucketNormalizedSize();
    return size == 0.0f ? kDefaultBucketSize : size;
}
} // namespace CanvasUpdateCpp

using namespace CanvasUpdateCpp;

float GetCanvasGroupChainAlpha(Canvas& canvas)
{
    float alpha = 1.0f;
    for (Transform* t = canvas.GetGameObject().QueryTransform(); t != nullptr; t = t->GetParent())
    {
        const CanvasGroupAlpha group = GetCanvasGroupAlpha(t->GetGameObject());
        if (!group.present)
            continue;
        alpha *= group.alpha;
        // Tested after the multiplication, so the ignoring group's own alpha still counts: 0.5 at
        // the canvas and 0.8 on an ignoring parent give 0.4, whatever lies above.
        if (group.ignoreParentGroups)
            break;
    }
    return alpha;
}

int32_t GetDepthGridCellSize(Canvas& canvas)
{
    RectTransform* rect = canvas.GetRectTransform();
    if (rect == nullptr)
        return kDefaultDepthGridCellSize;
    const Rectf r = rect->GetRect();
    const float side = std::fabs(std::max(r.width, r.height)) * BucketSizeOf(canvas);
    // The cast truncates, so the lower limit is applied last: a 4 by 2 rectangle at bucket size
    // 0.1 gives 0.4, then 0, then 1.
    return std::max(static_cast<int32_t>(std::min(side, kCanvasMaxCellSize)), 1);
}

void UpdateBatches(Canvas& canvas, bool alignWithCamera)
{
    SyncFence(canvas.GetBatchFence());
    if (alignWithCamera)
        canvas.UpdateCanvasRectTransform(true);
    const float alpha = GetCanvasGroupChainAlpha(canvas);
    CanvasManager* manager = GetCanvasManager();
    CanvasRenderData& data = canvas.GetRenderData();
    if (manager != nullptr)
    {
        // Both calls precede the flag test, so a rebuild they ask for starts in this same update.
        manager->RebuildElementOrder(canvas);
        manager->SyncDirtyRenderers(canvas, canvas.GetBatchFence());
    }
    if ((data.changeFlags & CanvasChange::kRebuildBatches) != 0)
    {
        CanvasBatchSettings settings;
        settings.screenSpace = canvas.GetEffectiveRenderMode() != CanvasRenderMode::WorldSpace;
        settings.bucketSize = BucketSizeOf(canvas);
        settings.minCellSize = GetDepthGridCellSize(canvas);
        settings.additionalChannels = canvas.GetAdditionalShaderChannels();
        // At zero alpha a build is still scheduled, but with no elements.
        const uint32_t count = alpha > 0.0f ? static_cast<uint32_t>(data.elements.size()) : 0;
        ScheduleBatchBuild(canvas.GetBatchData(), count, data.elements.data(), data.vertexTotal, data.indexTotal,
                           settings);
        data.changeFlags = static_cast<uint16_t>(data.changeFlags & ~CanvasChange::kRebuildBatches);
        canvas.MarkBoundsDirty();
    }
    // The loop walks a local array, so the canvas's own list can change during the recursion
    // without disturbing it.
    dynamic_array<Canvas*> nested(canvas.GetNestedCanvases());
    for (Canvas* inner : nested)
        UpdateBatches(*inner, alignWithCamera);
}
