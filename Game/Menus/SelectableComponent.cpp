/*
 * Looks up the control before handing back the base routine, then filters states for the subclass;
 * a state sent while inactive is dropped, not kept for later.
 */
#include "Game/Menus/SelectableComponent.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
Ref<System::Object> SelectableComponent::OnInitialize()
{
    selectable = GetComponent<QuarnEngine::UI::Selectable>();
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

void SelectableComponent::SetState(int32_t state)
{
    if (get_gameObject()->get_activeSelf())
        ApplyState(state);
}
} // namespace Brenvik
