#pragma once
// CursorIndicator: the on-screen cursor indicator that the pointer input controller uses: its screen
// position (where the pad's pointer is) and its pulse, recorded (kind, strength, how many), as nothing
// draws the indicator. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;

class CursorIndicator : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CursorIndicator, Ostrevan::ExtendedBehaviour)

public:
    Vector2 get_ScreenPosition() const { return screenPosition; }
    void Pulse(int32_t kind, float strength);

    Vector2 screenPosition{};
    int32_t pulses = 0;
    int32_t lastPulseKind = 0;
    float lastPulseStrength = 0.0f;
};
} // namespace Brenvik
