/*
 * Each refresh works out the selected element and shows the controls while the tool lists that
 * element among its targets.
 */
#include "Game/EditorControls/Connections/ConnectableVisibility.h"

#include "Game/EditorControls/Connections/ConnectionControlSupport.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/IHighlightElementSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ConnectionControlSupport::ElementOf;

Ref<System::Object> ConnectableVisibility::OnInitialize()
{
    // The base call gets its own statement because C++ does not fix the order in which arguments
    // are evaluated.
    Ref<System::Object> base = TypedUiVisibilityController<IHighlightElementSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<ConnectionTool>(this, connectionTool));
}

void ConnectableVisibility::OnRefresh()
{
    TypedUiVisibilityController<IHighlightElementSource>::OnRefresh();
    // A source that is not ready counts as having no element, so its element is not read early.
    Ref<IHighlightElement> element =
        Ostrevan::DependencyReadiness::IsDependencyReady(this, target.GetObject()) ? ElementOf(target) : Ref<IHighlightElement>();
    SetVisible(element && connectionTool && connectionTool->GetTargets()->Contains(element));
}
} // namespace Brenvik
