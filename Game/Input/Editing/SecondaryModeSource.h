#pragma once
// The flag that turns the joint mover's primary releases into special ones. Main thread.
#include "Game/Input/IJointMoveSite.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class SecondaryModeSource : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SecondaryModeSource, Ostrevan::ExtendedBehaviour)

public:
    bool get_IsSecondaryMode() const { return secondaryMode; }

    bool secondaryMode = false;
};
} // namespace Brenvik
