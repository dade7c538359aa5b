#pragma once
// A marker the level object capture reads: an object with it is left out together with everything below it. No data, no
// behaviour. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class CaptureSkipMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CaptureSkipMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
