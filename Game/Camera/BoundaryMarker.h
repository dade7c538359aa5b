#pragma once
// BoundaryMarker: marks a corner of the level's extent; the active markers' positions span the area the
// camera may show. The level editor's boundary marker tool places them over the level's bounds. Main
// thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class BoundaryMarker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BoundaryMarker, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
