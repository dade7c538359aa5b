/*
 * Keeps the latest pulse, overwriting the one before, and counts the calls.
 */
#include "Game/Decoration/CursorIndicator.h"

namespace Brenvik
{
void CursorIndicator::Pulse(int32_t kind, float strength)
{
    ++pulses;
    lastPulseKind = kind;
    lastPulseStrength = strength;
}
} // namespace Brenvik
