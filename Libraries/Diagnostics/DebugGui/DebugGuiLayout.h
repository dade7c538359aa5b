#pragma once
// The developer GUI's layout cursor: the left edge, the top of the next row and the width. NextRow hands
// out the next row's rectangle and moves the cursor down by its height; Indent moves the left edge right
// and narrows the width by the amount (a negative amount undoes it). Main thread.
#include "ScriptAPI/Core/Rect.h"

namespace OstrevanDiagnostics
{
struct DebugGuiLayout
{
    SCRIPT_STRUCT(DebugGuiLayout)

    float x;
    float y;
    float width;

    static QuarnEngine::Rect NextRow(DebugGuiLayout& cursor, float height);
    static void Indent(DebugGuiLayout& cursor, float amount);
};
} // namespace OstrevanDiagnostics
