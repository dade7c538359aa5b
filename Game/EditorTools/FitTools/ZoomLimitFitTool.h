#pragma once
// The level editor's fit tool of the camera's zoom limits, fitted to the current level's extent (see
// LevelFitTool). Main thread.
#include "Game/EditorTools/FitTools/LevelFitTool.h"

namespace Brenvik
{
class ZoomLimitFitTool final : public LevelFitTool
{
    SCRIPT_CLASS(ZoomLimitFitTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoLimits = "Zoom limit fit: the scene has no camera zoom limits.";

    // The smallest view size becomes minimumSize, the largest the fitted size times maximumFactor.
    void FitZoomLimits();

    float minimumSize = 15.0f;
    float maximumFactor = 1.35f;
};
} // namespace Brenvik
