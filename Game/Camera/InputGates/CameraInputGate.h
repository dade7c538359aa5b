#pragma once
// A flag the camera input controller reads from the interaction that owns it: a gate that blocks all camera input.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class CameraInputGate final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraInputGate, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool blocked = false;
};
} // namespace Brenvik
