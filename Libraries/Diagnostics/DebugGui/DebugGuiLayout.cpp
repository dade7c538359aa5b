#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;

QuarnEngine::Rect DebugGuiLayout::NextRow(DebugGuiLayout& cursor, float height)
{
    const QuarnEngine::Rect row{cursor.x, cursor.y, cursor.width, height};
    cursor.y += height;
    return row;
}

QuarnEngine::Rect DebugGuiLayout::NextRow(DebugGuiLayout& cursor, Ref<QuarnEngine::GUIStyle> style,
                                          Ref<QuarnEngine::GUIContent> content)
{
    if (content.IsNull())
        content = QuarnEngine::GUIContent::get_none();
    return NextRow(cursor, style->CalcHeight(content, cursor.width));
}

QuarnEngine::Rect DebugGuiLayout::NextRow(DebugGuiLayout& cursor, Ref<QuarnEngine::GUIStyle> style,
                                          Ref<System::String> text)
{
    Ref<QuarnEngine::GUIContent> content = System::String::IsNullOrEmpty(text.Get())
                                               ? QuarnEngine::GUIContent::get_none()
                                               : ScriptRuntime::New<QuarnEngine::GUIContent>(text);
    return NextRow(cursor, style, content);
}

void DebugGuiLayout::Indent(DebugGuiLayout& cursor, float amount)
{
    cursor.x += amount;
    cursor.width -= amount;
}

QuarnEngine::Rect DebugGuiLayout::RectTo(DebugGuiLayout cursor, float bottom)
{
    return QuarnEngine::Rect{cursor.x, cursor.y, cursor.width, bottom - cursor.y};
}
} // namespace OstrevanDiagnostics
