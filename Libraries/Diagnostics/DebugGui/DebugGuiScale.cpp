#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"

namespace OstrevanDiagnostics
{
namespace
{
// The density the developer GUI's unit sizes are laid out for.
constexpr float kBaseDpi = 117.5f;
constexpr float kRowUnits = 20.0f;
constexpr float kLargeRowScale = 1.5f;
constexpr float kSpacingUnits = 3.0f;
constexpr float kHeaderFontUnits = 15.0f;
constexpr float kTextFontUnits = 12.0f;

int32_t FontSize(float units)
{
    return QuarnEngine::Mathf::CeilToInt(units * DebugGuiScale::get_Factor());
}
} // namespace

float DebugGuiScale::get_Factor()
{
    const float dpi = QuarnEngine::Screen::get_dpi();
    return dpi == 0.0f ? 1.0f : dpi / kBaseDpi;
}

float DebugGuiScale::get_RowHeight()
{
    return kRowUnits * get_Factor();
}

float DebugGuiScale::get_LargeRowHeight()
{
    return kRowUnits * get_Factor() * kLargeRowScale;
}

float DebugGuiScale::get_Spacing()
{
    return kSpacingUnits * get_Factor();
}

int32_t DebugGuiScale::get_SpacingPixels()
{
    return QuarnEngine::Mathf::CeilToInt(get_Spacing());
}

int32_t DebugGuiScale::get_HeaderFontSize()
{
    return FontSize(kHeaderFontUnits);
}

int32_t DebugGuiScale::get_LabelFontSize()
{
    return FontSize(kTextFontUnits);
}

int32_t DebugGuiScale::get_LogFontSize()
{
    return FontSize(kTextFontUnits);
}

int32_t DebugGuiScale::get_FieldFontSize()
{
    return FontSize(kTextFontUnits);
}
} // namespace OstrevanDiagnostics
