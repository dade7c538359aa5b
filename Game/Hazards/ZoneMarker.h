#pragma once
// ZoneMarker: carried by the objects that can touch a speed zone; a zone sets its flag at the first touch
// and nothing clears it during the run. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class ZoneMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ZoneMarker, QuarnEngine::MonoBehaviour)

public:
    bool touchedZone = false;
};
} // namespace Brenvik
