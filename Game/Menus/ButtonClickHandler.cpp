/*
 * Two paths lead to OnClick: the canvas button's click event calls it directly, while an input
 * command must first pass OnInputCommand and ClickIfInteractable. The initialisation coroutine
 * fills the references both paths use, and activation hooks only those that are set. Deactivation
 * undoes the same hooks, then lets the base class finish.
 */
#include "Game/Menus/ButtonClickHandler.h"

#include "Game/Input/InputReceiver.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace Brenvik
{
void ButtonClickHandler::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ButtonClickHandler::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ButtonClickHandler::InitializeSteps()
{
    button = GetComponent<QuarnEngine::UI::Button>();
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    // A source that is already set ends the routine here, so canvasGroup keeps whatever value it
    // had.
    if (!respondsToInputCommand || inputSource)
        co_return;
    co_yield Ref<System::Object>(ResolveComponent<InputReceiver>(this, inputSource));
    canvasGroup = GetComponentInParent<QuarnEngine::CanvasGroup>();
}

void ButtonClickHandler::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    if (button)
        button->get_onClick()->AddListener(System::Action<>::Bind<&ButtonClickHandler::OnClick>(this));
    if (inputSource)
        inputSource->add_ActionTriggered(ActionHandler::Bind<&ButtonClickHandler::OnInputCommand>(this));
}

void ButtonClickHandler::OnDeactivate()
{
    // The removal has to bind the same object and method as OnActivate did.
    if (button)
        button->get_onClick()->RemoveListener(System::Action<>::Bind<&ButtonClickHandler::OnClick>(this));
    if (inputSource)
        inputSource->remove_ActionTriggered(ActionHandler::Bind<&ButtonClickHandler::OnInputCommand>(this));
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}

void ButtonClickHandler::OnInputCommand(int32_t, InputAction command, InputPhase phase)
{
    if (respondsToInputCommand && phase == InputPhase::Pressed && command == inputCommand)
        ClickIfInteractable();
}

void ButtonClickHandler::ClickIfInteractable()
{
    // Without a canvas button there is no flag to ask, so the command clicks at once and
    // canvasGroup is not consulted either.
    if (!button)
    {
        OnClick();
        return;
    }
    if (!button->get_interactable())
        return;
    if (canvasGroup && !canvasGroup->get_interactable())
        return;
    OnClick();
}
} // namespace Brenvik
