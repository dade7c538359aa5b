/*
 * Shows the children while the spawn point's flipped flag is set, reading it at each refresh;
 * without a live point they are hidden.
 */
#include "Game/BuildingInput/VisibilityFollowers/FlippedSpawnVisibility.h"

#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/SpawnPoint.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> FlippedSpawnVisibility::OnInitialize()
{
    ParentIfMissing(this, point);
    return UiVisibilityController::OnInitialize();
}

void FlippedSpawnVisibility::OnRefresh()
{
    SetVisible(Alive(point) && point->flipped);
}
} // namespace Brenvik
