/*
 * Switches the direct children of one object on or off without touching the object itself;
 * SetVisible remembers the last value it applied, so a repeated value costs no pass over the
 * children.
 */
#include "Game/App/UiVisibilityController.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

namespace Brenvik
{
void UiVisibilityController::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> UiVisibilityController::OnInitialize()
{
    return ApplyDefaultChildState();
}

void UiVisibilityController::OnDisable()
{
    hasVisibility = false;
    Ostrevan::ExtendedBehaviour::OnDisable();
}

Ref<System::Object> UiVisibilityController::ApplyDefaultChildState()
{
    // Goes past SetVisible: invert plays no part and hasVisibility is not set, so the first
    // SetVisible afterwards still reaches the children.
    ShowChildren(defaultVisible);
    return Ostrevan::Routine::get_Completed();
}

void UiVisibilityController::SetVisible(bool value)
{
    const bool show = value != invert;
    if (hasVisibility && visible == show)
        return;
    hasVisibility = true;
    visible = show;
    ShowChildren(show);
}

void UiVisibilityController::ShowChildren(bool show)
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        transform->GetChild(i)->get_gameObject()->SetActive(show);
}
} // namespace Brenvik
