#include "Game/UiState/UiVisibilityController.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void UiVisibilityController::Ctor()
{
    showWaits = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    hideWaits = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> UiVisibilityController::OnInitialize()
{
    return ApplyDefaultChildState();
}

void UiVisibilityController::OnDisable()
{
    StopTransition();
    hasVisibility = false;
    Ostrevan::ExtendedBehaviour::OnDisable();
}

Ref<System::Object> UiVisibilityController::ApplyDefaultChildState()
{
    // The children now show the default, whatever an earlier SetVisible applied: the next one applies
    // its value even when it equals that earlier one.
    ShowChildren(defaultVisible);
    hasVisibility = false;
    return Ostrevan::Routine::get_Completed();
}

void UiVisibilityController::SetVisible(bool value)
{
    const bool show = value != invert;
    if (hasVisibility && visible == show)
        return;
    StopTransition();
    hasVisibility = true;
    visible = show;
    ShowChildren(show);
}

void UiVisibilityController::StopTransition()
{
    // Changes are made at once: no transition is ever under way, only its waits to drop.
    if (showWaits)
        showWaits->Clear();
    if (hideWaits)
        hideWaits->Clear();
}

void UiVisibilityController::ShowChildren(bool show)
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        transform->GetChild(i)->get_gameObject()->SetActive(show);
}
} // namespace Brenvik
