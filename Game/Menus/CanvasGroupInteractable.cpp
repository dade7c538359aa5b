/*
 * Applies one flag to a canvas group, which OnInitialize must have fetched first.
 */
#include "Game/Menus/CanvasGroupInteractable.h"

namespace Brenvik
{
Ref<System::Object> CanvasGroupInteractable::OnInitialize()
{
    canvasGroup = GetComponent<QuarnEngine::CanvasGroup>();
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

void CanvasGroupInteractable::SetInteractable(bool interactable)
{
    // With invert set, true gives value false, so alpha becomes alphaWhenNotInteractable.
    const bool value = interactable != invert;
    canvasGroup->set_interactable(value);
    canvasGroup->set_alpha(value ? 1.0f : alphaWhenNotInteractable);
}
} // namespace Brenvik
