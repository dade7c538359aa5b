/*
 * Asks whether a broadcaster instance exists before fetching it, so that without one the answer is
 * simply false.
 */
#include "Game/BuildingInput/BuildingStateProbe.h"

#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
bool BuildingStateProbe::IsBuildingState()
{
    const Ref<StateBroadcaster> broadcaster =
        StateBroadcaster::DoesInstanceExist() ? StateBroadcaster::get_Instance() : Ref<StateBroadcaster>();
    return broadcaster && LevelStates::IsBuilding(broadcaster->get_State());
}
} // namespace Brenvik
