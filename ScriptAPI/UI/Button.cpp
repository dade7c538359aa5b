#include "ScriptAPI/UI/Button.h"

#include "ScriptAPI/Core/Time.h"

namespace QuarnEngine::UI
{
void Button::Ctor()
{
    m_OnClick = ScriptRuntime::New<ButtonClickedEvent>();
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    if (m_OnClick)
        m_OnClick->Invoke();
}

void Button::OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(ScriptRuntime::Ref<BaseEventData>)
{
    Press();
    // A listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

ScriptRuntime::Ref<System::Collections::IEnumerator> Button::OnFinishSubmit()
{
    const float fadeTime = get_colors().m_FadeDuration;
    float elapsed = 0.0f;
    while (elapsed < fadeTime)
    {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    DoStateTransition(get_currentSelectionState(), false);
}
} // namespace QuarnEngine::UI
