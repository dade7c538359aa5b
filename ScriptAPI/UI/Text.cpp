#include "ScriptAPI/UI/Text.h"

namespace QuarnEngine::UI
{
ScriptRuntime::Ref<System::String> Text::get_text()
{
    return m_Text.IsNull() ? System::String::Empty() : m_Text;
}

void Text::set_text(ScriptRuntime::Ref<System::String> value)
{
    if (System::String::IsNullOrEmpty(value.Get()))
    {
        if (System::String::IsNullOrEmpty(m_Text.Get()))
            return;
        m_Text = System::String::Empty();
        SetVerticesDirty();
        return;
    }
    if (!m_Text.IsNull() && m_Text->View() == value->View())
        return;
    m_Text = value;
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::ClearDirty()
{
    m_VerticesDirty = false;
    m_LayoutDirty = false;
}
} // namespace QuarnEngine::UI
