#include "Game/Camera/Zoom/PerspectiveViewPanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
void PerspectiveViewPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> PerspectiveViewPanel::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(UiVisibilityController::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<CameraViewController>(this, view)));
}

// The base's invert turns the panel into the flat view's.
void PerspectiveViewPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    SetVisible(view->get_TransitionProgress() > 0.0f);
}
} // namespace Brenvik
