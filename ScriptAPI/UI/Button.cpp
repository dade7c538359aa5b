#include "ScriptAPI/UI/Button.h"

namespace QuarnEngine::UI
{
void Button::Ctor()
{
    m_OnClick = ScriptRuntime::New<Events::QuarnEvent>();
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    if (m_OnClick)
        m_OnClick->Invoke();
}

void Button::OnSubmit(ScriptRuntime::Ref<BaseEventData>)
{
    Press();
}
} // namespace QuarnEngine::UI
