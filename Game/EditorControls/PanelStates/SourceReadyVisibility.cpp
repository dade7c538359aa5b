/*
 * Shows its element while a kind source, found by name during initialisation, is set; each refresh
 * asks again.
 */
#include "Game/EditorControls/PanelStates/SourceReadyVisibility.h"

#include "Game/EditorControls/PanelStates/EditorPanelSources.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SourceReadyVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(),
                                    ResolveComponent<KindSource>(this, kindSource, System::String::FromUtf8(kKindSourceName)));
}

void SourceReadyVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The result is taken afresh at each refresh, so a source that loses its kind hides the
    // element again.
    SetVisible(EditorPanelSources::IsSet(kindSource.GetObject()));
}
} // namespace Brenvik
