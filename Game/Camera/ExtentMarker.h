#pragma once
// ExtentMarker: marks a point of the level's extent; the active markers' positions span the area the
// camera may show. Main thread.
#include "ScriptAPI/MonoBehaviour.h"

namespace Brenvik
{
class ExtentMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ExtentMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
