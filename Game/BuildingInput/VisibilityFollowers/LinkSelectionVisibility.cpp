/*
 * Shows the children for a preview link, or for a link the live selection controller contains; the
 * link's signal and the controller's changes both refresh it.
 */
#include "Game/BuildingInput/VisibilityFollowers/LinkSelectionVisibility.h"

#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

void LinkSelectionVisibility::FillSources()
{
    FindIfMissing(this, selection);
    ParentIfMissing(this, link);
}

void LinkSelectionVisibility::Listen(bool subscribe)
{
    // SelectionChanged is read through link, so a null link must be skipped first.
    if (link)
        ListenTo(link->SelectionChanged, subscribe);
    ListenTo(selection, subscribe);
}

void LinkSelectionVisibility::OnRefresh()
{
    if (!Alive(link))
    {
        SetVisible(false);
        return;
    }
    SetVisible(link->preview || (Alive(selection) && selection->ContainsLink(link)));
}
} // namespace Brenvik
