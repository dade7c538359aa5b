/*
 * Mirrors the selection mode's active flag onto the children: the mode's change signal triggers a
 * refresh, and a missing or dead mode hides them.
 */
#include "Game/BuildingInput/VisibilityFollowers/SelectionModeVisibility.h"

#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

void SelectionModeVisibility::FillSources()
{
    FindIfMissing(this, mode);
}

void SelectionModeVisibility::Listen(bool subscribe)
{
    ListenTo(mode, subscribe);
}

void SelectionModeVisibility::OnRefresh()
{
    SetVisible(Alive(mode) && mode->get_Active());
}
} // namespace Brenvik
