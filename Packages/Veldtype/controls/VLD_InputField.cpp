#include "Packages/Veldtype/controls/VLD_InputField.h"

namespace Veldtype
{
void VLD_InputField::Ctor()
{
    m_OnValueChanged = ScriptRuntime::New<TextEvent>();
    m_OnEndEdit = ScriptRuntime::New<TextEvent>();
    m_OnTextSelection = ScriptRuntime::New<SelectionEvent>();
}

ScriptRuntime::Ref<System::String> VLD_InputField::get_text()
{
    return m_Text.IsNull() ? System::String::Empty() : m_Text;
}

void VLD_InputField::set_text(ScriptRuntime::Ref<System::String> value)
{
    Set(value, true);
}

void VLD_InputField::SetTextWithoutNotify(ScriptRuntime::Ref<System::String> value)
{
    Set(value, false);
}

void VLD_InputField::EndEdit()
{
    m_OnEndEdit->Invoke(get_text().Get());
}

void VLD_InputField::SelectText(int32_t start, int32_t end)
{
    m_OnTextSelection->Invoke(get_text().Get(), start, end);
}

void VLD_InputField::Set(ScriptRuntime::Ref<System::String> value, bool notify)
{
    ScriptRuntime::Ref<System::String> text = value.IsNull() ? System::String::Empty() : value;
    if (get_text()->View() == text->View())
        return;
    m_Text = text;
    if (notify)
        m_OnValueChanged->Invoke(m_Text.Get());
}
} // namespace Veldtype
