/*
 * Shows its element while two variant sources hold equal values. The inherited target is one
 * source; OnInitialize looks up the other by name alongside the base initialisation, and OnRefresh
 * compares them.
 */
#include "Game/EditorControls/PanelStates/SameVariantVisibility.h"

#include "Game/EditorControls/PanelStates/EditorPanelSources.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SameVariantVisibility::OnInitialize()
{
    Ref<System::Object> base = TypedUiVisibilityController<VariantSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(
        base, ResolveComponent<VariantSource>(this, otherVariantSource, System::String::FromUtf8(kOtherSourceName)));
}

void SameVariantVisibility::OnRefresh()
{
    TypedUiVisibilityController<VariantSource>::OnRefresh();
    // Both are tested before the comparison, since get_Value is called on each and two empty
    // values would count as equal.
    if (!EditorPanelSources::IsSet(target.GetObject()) || !EditorPanelSources::IsSet(otherVariantSource.GetObject()))
    {
        // The invert flag applies once more in SetVisible: hidden either way.
        SetVisible(invert);
        return;
    }
    SetVisible(target->get_Value() == otherVariantSource->get_Value());
}
} // namespace Brenvik
