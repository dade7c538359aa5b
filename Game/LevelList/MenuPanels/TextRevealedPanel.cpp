/*
 * Initializes in steps, then lets the text's state event drive visibility, with no refresh
 * override.
 */
#include "Game/LevelList/MenuPanels/TextRevealedPanel.h"

namespace Brenvik
{
void TextRevealedPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> TextRevealedPanel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TextRevealedPanel::InitializeSteps()
{
    co_yield UiVisibilityController::OnInitialize();
    // Comes after the base's routine, whose default state could otherwise show the panel early.
    SetVisible(false);
    if (!revealText)
        ScriptRuntime::ThrowNullReference();
    revealText->stateChanged += System::Action<int32_t>::Bind<&TextRevealedPanel::OnRevealStateChanged>(this);
    // Applies the present state, since the text may have been fully shown before the subscription.
    OnRevealStateChanged(revealText->get_State());
}

void TextRevealedPanel::OnRevealStateChanged(int32_t state)
{
    SetVisible(state == RevealingText::kShown);
}
} // namespace Brenvik
