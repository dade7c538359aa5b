#pragma once
// AimPoint: marks, below a vehicle's root, the point that turrets aim at (its transform). Scene data.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class AimPoint final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AimPoint, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
