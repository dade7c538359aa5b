#pragma once
// PlacementState: what the level's placement is doing: its mode (1 while an object is being placed, in
// the building states) and the surface kind of the object placed. Main thread.
#include "Game/LevelRuntime/Surface.h"
#include "ScriptAPI/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class PlacementState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlacementState, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kPlacing = 1;

    int32_t mode = 0;
    SurfaceKind surfaceKind = SurfaceKind::None;
};
} // namespace Brenvik
