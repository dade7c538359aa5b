#pragma once
// CanvasGroupInteractable: switches the canvas group on its object between interactable (full alpha) and
// not (alphaWhenNotInteractable); invert turns the argument round, for panels that lock while something
// else is allowed. The group is taken in the initialisation; subclasses yield this routine first. Main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CanvasGroupInteractable : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CanvasGroupInteractable, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The group's interactable flag becomes interactable XOR invert; its alpha 1, or
    // alphaWhenNotInteractable when that flag is off.
    void SetInteractable(bool interactable);

    Ref<QuarnEngine::CanvasGroup> canvasGroup;
    SCRIPT_ATTR(Tooltip("Alpha when not interactable. If interactable the alpha is 1."))
    float alphaWhenNotInteractable = 1.0f;
    bool invert = false;
};
} // namespace Brenvik
