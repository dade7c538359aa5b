/*
 * Copies four fields from another style; a null source leaves this style as it was.
 */
#include "ScriptAPI/GUIStyle.h"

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
}
} // namespace QuarnEngine
