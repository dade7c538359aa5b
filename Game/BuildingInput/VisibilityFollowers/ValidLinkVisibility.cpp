/*
 * Shows the children while the parent link is valid, refreshing on its ValidityChanged signal; no
 * live link means hidden.
 */
#include "Game/BuildingInput/VisibilityFollowers/ValidLinkVisibility.h"

#include "Game/Bridge/BridgeLink.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> ValidLinkVisibility::OnInitialize()
{
    // The link is looked up before the base initialisation is started.
    FillSources();
    return UiVisibilityController::OnInitialize();
}

void ValidLinkVisibility::FillSources()
{
    ParentIfMissing(this, link);
}

void ValidLinkVisibility::Listen(bool subscribe)
{
    if (link)
        ListenTo(link->ValidityChanged, subscribe);
}

void ValidLinkVisibility::OnRefresh()
{
    SetVisible(Alive(link) && link->get_IsValid());
}
} // namespace Brenvik
