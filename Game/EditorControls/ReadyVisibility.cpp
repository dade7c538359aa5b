/*
 * Shows or hides the control on each refresh, depending on whether its target counts as a ready
 * dependency.
 */
#include "Game/EditorControls/ReadyVisibility.h"

#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"

namespace Brenvik
{
void ReadyVisibility::OnRefresh()
{
    TypedUiVisibilityController<IHighlightElementSource>::OnRefresh();
    SetVisible(Ostrevan::DependencyReadiness::IsDependencyReady(this, target.GetObject()));
}
} // namespace Brenvik
