/*
 * Accepts a candidate unless its vehicle is destroyed and no override applies.
 */
#include "Game/Vehicles/ArrivalCandidate.h"

#include "Game/Vehicles/Vehicle.h"

namespace Brenvik
{
bool ArrivalCandidate::IsAccepted()
{
    return overrideBlocking || !state || !state->get_isDestroyed();
}
} // namespace Brenvik
