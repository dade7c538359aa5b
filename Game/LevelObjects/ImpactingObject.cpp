/*
 * Searches for the vehicle on every call and caches nothing.
 */
#include "Game/LevelObjects/ImpactingObject.h"

#include "Game/LevelRuntime/Vehicle.h"

namespace Brenvik
{
Ref<Vehicle> ImpactingObject::get_entity()
{
    return GetComponentInParent<Vehicle>();
}
} // namespace Brenvik
