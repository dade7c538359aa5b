#include "ScriptAPI/UI/InputField.h"

namespace QuarnEngine::UI
{
void InputField::Ctor()
{
    m_OnValueChanged = ScriptRuntime::New<Events::QuarnEventOf<System::String*>>();
}

ScriptRuntime::Ref<System::String> InputField::get_text()
{
    return m_Text.IsNull() ? System::String::Empty() : m_Text;
}

void InputField::set_text(ScriptRuntime::Ref<System::String> value)
{
    Set(value, true);
}

void InputField::SetTextWithoutNotify(ScriptRuntime::Ref<System::String> value)
{
    Set(value, false);
}

void InputField::Set(ScriptRuntime::Ref<System::String> value, bool notify)
{
    ScriptRuntime::Ref<System::String> text = value.IsNull() ? System::String::Empty() : value;
    if (get_text()->View() == text->View())
        return;
    m_Text = text;
    if (notify && m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Text.Get());
}
} // namespace QuarnEngine::UI
