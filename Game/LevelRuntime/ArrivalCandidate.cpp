/*
 * Refuses only a candidate whose state is destroyed, unless the override is set.
 */
#include "Game/LevelRuntime/ArrivalCandidate.h"

#include "Game/LevelRuntime/Vehicle.h"

namespace Brenvik
{
bool ArrivalCandidate::IsAccepted()
{
    return overrideBlocking || !state || !state->get_isDestroyed();
}
} // namespace Brenvik
