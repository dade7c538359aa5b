#include "Game/App/UiVisibilityController.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void UiVisibilityController::Ctor()
{
    showWaits = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    hideWaits = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    defaultVisible = true;
    visibility = -1;
    Ostrevan::ExtendedBehaviour::Ctor();
}

void UiVisibilityController::SetVisible(System::Nullable<bool> value)
{
    const bool visible = value.GetValueOrDefault(defaultVisible) != invert;
    if (visibility == (visible ? 1 : 0))
        return;
    StopTransition();
    visibility = visible ? 1 : 0;
    ApplyToChildren(visible);
}

Ref<System::Object> UiVisibilityController::ApplyDefaultChildState()
{
    ApplyToChildren(defaultVisible);
    return Ref<System::Object>(Ostrevan::Routine::get_Completed());
}

Ref<System::Object> UiVisibilityController::OnInitialize()
{
    return ApplyDefaultChildState();
}

void UiVisibilityController::OnDisable()
{
    StopTransition();
    visibility = -1;
    Ostrevan::ExtendedBehaviour::OnDisable();
}

void UiVisibilityController::StopTransition()
{
    // Changes are applied at once: there is never a transition under way, only its waits to drop.
    showWaits->Clear();
    hideWaits->Clear();
}

void UiVisibilityController::ApplyToChildren(bool visible)
{
    Ref<QuarnEngine::Transform> own = get_transform();
    for (int32_t i = 0; i < own->get_childCount(); ++i)
        own->GetChild(i)->get_gameObject()->SetActive(visible);
}
} // namespace Brenvik
