/*
 * Moves a cursor owned by the caller, in place.
 */
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"

namespace OstrevanDiagnostics
{
QuarnEngine::Rect DebugGuiLayout::NextRow(DebugGuiLayout& cursor, float height)
{
    // Taken before the cursor moves, so the row starts at the old y.
    const QuarnEngine::Rect row{cursor.x, cursor.y, cursor.width, height};
    cursor.y += height;
    return row;
}

void DebugGuiLayout::Indent(DebugGuiLayout& cursor, float amount)
{
    cursor.x += amount;
    cursor.width -= amount;
}
} // namespace OstrevanDiagnostics
