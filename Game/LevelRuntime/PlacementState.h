#pragma once
// PlacementState: what the level's placement is doing: its mode (1 while an object is being placed, in
// the building states) and the surface kind (1 or 2) of the object placed. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class PlacementState final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlacementState, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kPlacing = 1;

    int32_t mode = 0;
    int32_t surfaceKind = 0;
};
} // namespace Brenvik
