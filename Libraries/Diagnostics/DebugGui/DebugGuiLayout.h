#pragma once
// The developer GUI's layout cursor: the left edge, the top of the next row and the width, filled by the
// caller (a default cursor is all zeros). NextRow hands out the next full-width row and moves the cursor
// down by its height, given or measured (the content's height in the style at the cursor's width, a null
// or empty content measured as none; a null style raises NullReferenceException); Indent moves the left
// edge right and narrows the width by the amount (a negative amount undoes it; past the width the width
// goes negative and later rows carry it); RectTo gives the rectangle from the cursor down to a bottom edge
// without moving it. Code that only measures runs the same NextRow calls without drawing, so the cursor's
// advance is the height drawing takes. Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

namespace OstrevanDiagnostics
{
struct DebugGuiLayout
{
    SCRIPT_STRUCT(DebugGuiLayout)

    float x;
    float y;
    float width;

    static QuarnEngine::Rect NextRow(DebugGuiLayout& cursor, float height);
    static QuarnEngine::Rect NextRow(DebugGuiLayout& cursor, ScriptRuntime::Ref<QuarnEngine::GUIStyle> style,
                                     ScriptRuntime::Ref<QuarnEngine::GUIContent> content);
    static QuarnEngine::Rect NextRow(DebugGuiLayout& cursor, ScriptRuntime::Ref<QuarnEngine::GUIStyle> style,
                                     ScriptRuntime::Ref<System::String> text);
    static void Indent(DebugGuiLayout& cursor, float amount);
    // A bottom above the cursor gives a negative height.
    static QuarnEngine::Rect RectTo(DebugGuiLayout cursor, float bottom);
};
} // namespace OstrevanDiagnostics
