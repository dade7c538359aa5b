#pragma once
// The phase of a mover's child: seconds added to the mover's time for the bodies below it.
#include "Game/LevelState/NamedStateListener.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class MoverPhase final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MoverPhase, QuarnEngine::MonoBehaviour)

public:
    float offset = 0.0f;
};
} // namespace Brenvik
