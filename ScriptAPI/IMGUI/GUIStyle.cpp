#include "ScriptAPI/IMGUI/GUIStyle.h"

namespace QuarnEngine
{
void GUIStyle::Ctor(ScriptRuntime::Ref<GUIStyle> other)
{
    if (other.IsNull())
        return;
    m_Name = other->m_Name;
    m_FontStyle = other->m_FontStyle;
    m_Alignment = other->m_Alignment;
    m_FontSize = other->m_FontSize;
    if (!other->m_Normal.IsNull())
        get_normal()->m_TextColor = other->m_Normal->m_TextColor;
}

ScriptRuntime::Ref<GUIStyleState> GUIStyle::get_normal()
{
    if (m_Normal.IsNull())
        m_Normal = ScriptRuntime::New<GUIStyleState>();
    return m_Normal;
}
} // namespace QuarnEngine
