/*
 * Resolves the element source, and the connection tool where one is needed, during initialisation.
 * From then on each control asks the source for its current element whenever it is refreshed or
 * clicked and stores none, so a changed selection can't leave an old element behind. Buttons pass
 * the element to the tool; the visibility controllers turn it into shown or hidden.
 */
#include "Game/EditorControls/ConnectionControls.h"

#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<IHighlightElement> ConnectionControlSupport::ElementOf(const Ref<IHighlightElementSource>& source)
{
    return source ? source->get_Element() : Ref<IHighlightElement>();
}
using ConnectionControlSupport::ElementOf;

Ref<System::Object> ConnectionButton::OnInitialize()
{
    // The base's own initialisation joins the two lookups in one set, so all three are handed back
    // together.
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IHighlightElementSource>(this, selectionSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool));
}

void BeginConnectButton::OnClick()
{
    if (connectionTool)
        connectionTool->BeginConnect(ElementOf(selectionSource));
}

void CompleteConnectButton::OnClick()
{
    if (connectionTool)
        connectionTool->CompleteConnect(ElementOf(selectionSource));
}

void DisconnectButton::OnRefresh()
{
    ConnectionButton::OnRefresh();
    if (!button)
        return;
    // A source that isn't ready counts as no element, which greys the button out.
    Ref<IHighlightElement> element = Ostrevan::DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject())
                                         ? ElementOf(selectionSource)
                                         : Ref<IHighlightElement>();
    button->set_interactable(element && element->HasRelations());
}

void DisconnectButton::OnClick()
{
    // Readiness is checked again because a click can come after the last refresh.
    if (connectionTool && Ostrevan::DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject()))
        connectionTool->Disconnect(ElementOf(selectionSource));
}

Ref<System::Object> HasRelationsVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<IHighlightElementSource>(this, selectionSource));
}

void HasRelationsVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<IHighlightElement> element = ElementOf(selectionSource);
    // No source or no element hides it; unlike the disconnect button, this doesn't ask for
    // readiness.
    SetVisible(element && element->HasRelations());
}

Ref<System::Object> ElementStateVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<IHighlightElementSource>(this, selectionSource));
}

void ElementStateVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<IHighlightElement> element = ElementOf(selectionSource);
    // A missing element hides it whatever the value, 0 included.
    SetVisible(element && element->get_State() == value);
}

Ref<System::Object> ConnectableVisibility::OnInitialize()
{
    // The base's initialisation is kept and joined with the tool's lookup.
    Ref<System::Object> base = TypedUiVisibilityController<IHighlightElementSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<ConnectionTool>(this, connectionTool));
}

void ConnectableVisibility::OnRefresh()
{
    TypedUiVisibilityController<IHighlightElementSource>::OnRefresh();
    Ref<IHighlightElement> element =
        Ostrevan::DependencyReadiness::IsDependencyReady(this, target.GetObject()) ? ElementOf(target) : Ref<IHighlightElement>();
    // The targets are asked for anew on each refresh, and only once element and tool are both
    // there.
    SetVisible(element && connectionTool && connectionTool->GetTargets()->Contains(element));
}
} // namespace Brenvik
