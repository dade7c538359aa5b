#pragma once
// One posed body and the seconds added to the mover's time for it.
#include "Game/LevelState/NamedStateListener.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class MoverEntry final : public System::Object
{
    SCRIPT_CLASS(MoverEntry, System::Object)

public:
    Ref<FarseerRigidbody> body;
    float offset = 0.0f;
};
} // namespace Brenvik
