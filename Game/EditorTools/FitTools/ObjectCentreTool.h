#pragma once
// The level editor's fit tool of a centred object: it moves the object named "Level Centre" to the current
// level's centre (see LevelFitTool). Main thread.
#include "Game/EditorTools/FitTools/LevelFitTool.h"

namespace Brenvik
{
class ObjectCentreTool final : public LevelFitTool
{
    SCRIPT_CLASS(ObjectCentreTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kCentredName = "Level Centre";
    SCRIPT_HIDDEN static constexpr const char* kNoObject = "Object centre: the scene has no object named \"Level Centre\".";

    // The object named kCentredName moves to the level's centre, keeping its z.
    void CentreObject();
};
} // namespace Brenvik
