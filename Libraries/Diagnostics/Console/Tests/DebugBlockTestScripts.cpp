/*
 * Holds the longer bodies of the test components' members. Both DrawRows methods share TwoRows,
 * while BlockDrawing also counts its runs by the draw flag, so a test can tell measuring from
 * drawing. Describe and get_Fragile give a text built from all arguments and an error on demand.
 */
#include "Libraries/Diagnostics/Console/Tests/DebugBlockTestScripts.h"

#include "ScriptAPI/IMGUI/GUI.h"
#include "StandIns/ScriptRuntime/EnumValues.h"

namespace DiagnosticsTests
{
namespace DebugBlockTestScriptsCpp
{
constexpr float kRowHeight = 17.0f;

// Two rows of a draw method; the second carries a label while drawing.
DebugGuiLayout TwoRows(DebugGuiLayout layout, bool draw)
{
    // Both rows are taken whatever draw says, so that measuring and drawing advance the layout
    // alike.
    DebugGuiLayout::NextRow(layout, kRowHeight);
    const QuarnEngine::Rect row = DebugGuiLayout::NextRow(layout, kRowHeight);
    if (draw)
        QuarnEngine::GUI::Label(row, System::String::FromUtf8("drawn row"));
    return layout;
}
} // namespace DebugBlockTestScriptsCpp

int32_t BlockProperties::get_Fragile()
{
    if (broken)
        ScriptRuntime::ThrowInvalidOperation("the fragile property broke");
    return 1;
}

ScriptRuntime::Ref<System::String> BlockMethods::Describe(BlockMode mode, bool loud,
                                                          ScriptRuntime::Ref<System::String> label)
{
    const std::string name =
        System::Enum::GetName(ScriptRuntime::TypeOf<BlockMode>(), ScriptRuntime::Box(mode))->ToUtf8();
    // Fast, true and "x" give "Fast!x"; a null label adds nothing.
    return System::String::FromUtf8(name + (loud ? "!" : ".") + (label.IsNull() ? "" : label->ToUtf8()));
}

DebugGuiLayout BlockDrawing::DrawRows(DebugGuiLayout layout, bool draw)
{
    ++(draw ? drawn : measured);
    return DebugBlockTestScriptsCpp::TwoRows(layout, draw);
}

DebugGuiLayout BlockDrawing::DrawPlain(DebugGuiLayout layout)
{
    // Takes 2.5 * 17 = 42.5 in one row, a height that is no whole number of rows.
    DebugGuiLayout::NextRow(layout, 2.5f * DebugBlockTestScriptsCpp::kRowHeight);
    return layout;
}

DebugGuiLayout BlockEverything::DrawRows(DebugGuiLayout layout, bool draw)
{
    return DebugBlockTestScriptsCpp::TwoRows(layout, draw);
}
} // namespace DiagnosticsTests
