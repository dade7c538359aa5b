/*
 * Implements the test component's two draw methods, which note the flag they got, count the call
 * and move the layout down by one row of 20 or by two.
 */
#include "Libraries/Diagnostics/Console/Tests/InspectorTestScripts.h"

namespace DiagnosticsTests
{
namespace InspectorTestScriptsCpp
{
constexpr float kRowHeight = 20.0f;
} // namespace InspectorTestScriptsCpp

DebugGuiLayout Probe::DrawRows(DebugGuiLayout layout, bool draw)
{
    lastDrawFlag = draw ? 1 : 0;
    ++draws;
    DebugGuiLayout::NextRow(layout, InspectorTestScriptsCpp::kRowHeight);
    return layout;
}

DebugGuiLayout Probe::DrawPlain(DebugGuiLayout layout)
{
    lastDrawFlag = -1;
    ++draws;
    DebugGuiLayout::NextRow(layout, 2.0f * InspectorTestScriptsCpp::kRowHeight);
    return layout;
}
} // namespace DiagnosticsTests
