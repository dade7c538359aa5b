/*
 * Lets a portal's canvas group be used according to the connection tool's answer for its highlight
 * element. A refresh fills the cached element and sets the group; pre-refresh and deactivation
 * clear both, so that the next refresh decides again.
 */
#include "Game/EditorControls/ObjectControls/ConnectableGroup.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/HighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> ConnectableGroup::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(CanvasGroupInteractable::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool));
}

void ConnectableGroup::OnDependenciesReset()
{
    // Cache and usability are dropped together: a refresh returns early while an element is
    // cached, so disabling the group alone would leave it disabled.
    cachedElement = nullptr;
    SetInteractable(false);
}

void ConnectableGroup::OnPreRefresh()
{
    CanvasGroupInteractable::OnPreRefresh();
    OnDependenciesReset();
}

void ConnectableGroup::OnDeactivate()
{
    OnDependenciesReset();
    CanvasGroupInteractable::OnDeactivate();
}

void ConnectableGroup::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // Objects of another kind stay as the reset left them, and a filled cache means the answer
    // since the last reset is already set.
    if (!owner || owner->kind != EditorObjectKindId::Portal || cachedElement)
        return;
    cachedElement = owner->GetComponentInChildren<HighlightElement>(true);
    // When no element was found the cache stays null, so the next refresh searches again.
    SetInteractable(cachedElement && connectionTool && connectionTool->HasMoreThanThree(cachedElement));
}
} // namespace Brenvik
