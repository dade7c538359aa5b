#pragma once
// The level editor's fit tool of the camera's view point: it moves the view point to the current level's
// centre and sizes it to the level's extent (see LevelFitTool). Main thread.
#include "Game/EditorTools/FitTools/LevelFitTool.h"

namespace Brenvik
{
class ViewPointFitTool final : public LevelFitTool
{
    SCRIPT_CLASS(ViewPointFitTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoViewPoint = "View point fit: the scene has no camera view point.";
    SCRIPT_HIDDEN static constexpr const char* kSeveral =
        "View point fit: several camera view points; only the one with the largest index is fitted.";

    // The view point with the largest index (the first of equals) moves to the level's centre (z = 0) and
    // gets the fitted size.
    void FitViewPoints();

    float sizeFactor = 1.15f;
};
} // namespace Brenvik
