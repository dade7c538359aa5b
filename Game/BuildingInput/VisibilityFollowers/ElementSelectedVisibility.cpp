/*
 * Shows the children while the selection manager's pick is this very element, read again when the
 * element's selection signal fires.
 */
#include "Game/BuildingInput/VisibilityFollowers/ElementSelectedVisibility.h"

#include "Game/Bridge/BridgeElement.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/Selection/SelectionManager.h"

namespace Brenvik
{
using namespace SourceLookup;

void ElementSelectedVisibility::FillSources()
{
    ParentIfMissing(this, element);
}

void ElementSelectedVisibility::Listen(bool subscribe)
{
    if (element)
        ListenTo(element->SelectionChanged, subscribe);
}

void ElementSelectedVisibility::OnRefresh()
{
    // FillSources leaves the manager out, so each refresh looks for it until one is found.
    if (!current)
        current = Find<Session::SelectionManager>(this, Ref<System::String>());
    if (!Alive(current) || !Alive(element))
    {
        SetVisible(false);
        return;
    }
    const Ref<System::Object> picked = current->get_Picked();
    // Compares object identity; an empty pick hides the children.
    SetVisible(picked && picked.Get() == static_cast<System::Object*>(element.Get()));
}
} // namespace Brenvik
