#pragma once
// PlacementState: what the level's placement is doing: its mode (placing while an object is being placed,
// in the building states) and the surface kind of the object placed. Main thread.
#include "Game/BridgeData/Surface.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
enum class PlacementMode : int32_t
{
    Idle = 0,
    Placing = 1,
};

class PlacementState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlacementState, QuarnEngine::MonoBehaviour)

public:
    PlacementMode mode = PlacementMode::Idle;
    SurfaceKind surfaceKind = SurfaceKind::None;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::PlacementMode)
