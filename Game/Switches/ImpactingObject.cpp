/*
 * Searches for the vehicle on each call and keeps no reference.
 */
#include "Game/Switches/ImpactingObject.h"

#include "Game/Vehicles/Vehicle.h"

namespace Brenvik
{
Ref<Vehicle> ImpactingObject::get_entity()
{
    return GetComponentInParent<Vehicle>();
}
} // namespace Brenvik
