#pragma once
// Surface: the kind of a surface-layer object that sight rays may pass through. SurfaceKind numbers the
// kinds as scene data stores them: a turret sees through the first or the second kind as its flags say,
// and through a clear surface whenever it sees through either. Scene data.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
enum class SurfaceKind : int32_t
{
    None = 0, // no surface: what a placement holds while nothing is placed
    First = 1,
    Second = 2,
    Clear = 3,
};

class Surface final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Surface, QuarnEngine::MonoBehaviour)

public:
    SurfaceKind surfaceKind = SurfaceKind::First;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::SurfaceKind)
