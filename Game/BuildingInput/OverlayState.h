#pragma once
// OverlayState: the level scene's overlay over the bridge as a small state; the suspended state stops the
// cursor snapping to bridge parts and the mouse release, the deletes and the touch drag (not the touch
// release, so a finger lifted under an overlay still places its joint). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
namespace OverlayStates
{
constexpr int32_t kNone = 0;
constexpr int32_t kSuspended = 3;
} // namespace OverlayStates

class OverlayState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(OverlayState, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool get_IsSuspended() const { return state == OverlayStates::kSuspended; }

    int32_t state = OverlayStates::kNone;
};
} // namespace Brenvik
