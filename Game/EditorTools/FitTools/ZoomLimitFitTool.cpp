/*
 * Writes the camera's zoom range from this tool's settings and the level's extent.
 */
#include "Game/EditorTools/FitTools/ZoomLimitFitTool.h"

#include "Game/Camera/Zoom/CameraZoomLimits.h"
#include "Game/EditorTools/FitTools/LevelFitToolsDetail.h"

namespace Brenvik
{
using QuarnEngine::GameObject;

void ZoomLimitFitTool::FitZoomLimits()
{
    Ref<GameObject> root = FindRoot();
    if (!root)
        return;
    Ref<CameraZoomLimits> limits = QuarnEngine::Object::FindObjectOfType<CameraZoomLimits>();
    if (!limits)
    {
        LevelFitToolsDetail::Log(kNoLimits, true);
        return;
    }
    LevelFitToolsDetail::LevelRectangle level;
    if (!LevelFitToolsDetail::TryGetRectangle(root, level))
        return;
    // Both limits are written only after every check has passed, so a stopped run leaves the old
    // pair intact. A 354 by 100 level gives a maximum of 200 * 0.5 * 1.35 = 135.
    limits->minimumSize = minimumSize;
    limits->maximumSize = FittedSize(level.Width(), level.Height(), maximumFactor);
}
} // namespace Brenvik
