#pragma once
// BuildingSettings: which link types beyond the first two the player may build in this level (road
// type 2, cable type 3). The link builder reads both flags when the player cycles the link type; the
// joint movement reads its own two commit flags here too. Main thread only.
#include "ScriptAPI/MonoBehaviour.h"

namespace Brenvik
{
class BuildingSettings final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BuildingSettings, QuarnEngine::MonoBehaviour)

public:
    bool type2Allowed = true;
    bool type3Allowed = true;
};
} // namespace Brenvik
