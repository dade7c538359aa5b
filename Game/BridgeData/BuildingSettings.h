#pragma once
// BuildingSettings: the level's switches of building by hand: which link types the player may cycle to
// (road type 2, cable type 3), whether a tap switches a link between drivable and structural, whether
// joints may be moved, and whether a joint move may be committed with invalid links. Main thread only.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class BuildingSettings final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BuildingSettings, QuarnEngine::MonoBehaviour)

public:
    bool type2Allowed = true;
    bool type3Allowed = true;
    bool linkModeToggleEnabled = true;
    bool jointMoveEnabled = true;
    bool commitInvalidJointMove = false;
};
} // namespace Brenvik
