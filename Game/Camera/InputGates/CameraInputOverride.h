#pragma once
// A flag the camera input controller reads from the interaction that owns it: an override that lets camera input
// through while a building edit is pending. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class CameraInputOverride final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CameraInputOverride, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool active = false;
};
} // namespace Brenvik
