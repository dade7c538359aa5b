/*
 * Keeps a graphic's text and font, and raises both dirty marks when either really changes; they
 * stay up until ClearDirty.
 */
#include "Packages/Veldtype/VLD_Text.h"

namespace Veldtype
{
ScriptRuntime::Ref<System::String> VLD_Text::get_text()
{
    return m_Text.IsNull() ? System::String::Empty() : m_Text;
}

void VLD_Text::SetText(ScriptRuntime::Ref<System::String> value)
{
    ScriptRuntime::Ref<System::String> text = value.IsNull() ? System::String::Empty() : value;
    // Compared by content, so an equal string in another object changes nothing.
    if (get_text()->View() == text->View())
        return;
    m_Text = text;
    m_VerticesDirty = true;
    m_LayoutDirty = true;
}

void VLD_Text::set_font(ScriptRuntime::Ref<VLD_FontAsset> value)
{
    // Compared by identity, unlike the text.
    if (value.Get() == m_Font.Get())
        return;
    m_Font = value;
    m_VerticesDirty = true;
    m_LayoutDirty = true;
}

void VLD_Text::ClearDirty()
{
    m_VerticesDirty = false;
    m_LayoutDirty = false;
}
} // namespace Veldtype
