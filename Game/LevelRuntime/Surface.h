#pragma once
// Surface: the kind of a surface-layer object (1, 2 or 3) that sight rays may pass through. Scene data.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class Surface final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Surface, QuarnEngine::MonoBehaviour)

public:
    int32_t surfaceKind = 1;
};
} // namespace Brenvik
