#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"

#include "ScriptAPI/Core/Screen.h"

namespace OstrevanDiagnostics
{
namespace
{
// The density the developer GUI's unit sizes are laid out for.
constexpr float kBaseDpi = 160.0f;
constexpr float kRowUnits = 20.0f;
constexpr float kLargeRowUnits = 30.0f;
} // namespace

float DebugGuiScale::get_Factor()
{
    const float dpi = QuarnEngine::Screen::get_dpi();
    return dpi > 0.0f ? dpi / kBaseDpi : 1.0f;
}

float DebugGuiScale::get_RowHeight()
{
    return kRowUnits * get_Factor();
}

float DebugGuiScale::get_LargeRowHeight()
{
    return kLargeRowUnits * get_Factor();
}
} // namespace OstrevanDiagnostics
