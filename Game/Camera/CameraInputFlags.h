#pragma once
// The flags the camera input controller reads from the components of the interaction that owns them
// (the input gate, the interaction override), as plain components: a gate that blocks all camera input
// and an override that lets camera input through while a building edit is pending. Main thread.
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

class CameraInputOverride final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraInputOverride, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool active = false;
};
} // namespace Brenvik
