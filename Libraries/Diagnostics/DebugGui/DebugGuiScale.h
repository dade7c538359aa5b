#pragma once
// The developer GUI's sizes on this screen, read from the screen's dpi on every call so that a change of
// display shows at once: the density factor (dpi over 117.5, 1 when the screen reports no dpi), rows of
// 20 and 30 units, the 3-unit gap between groups of rows and the font sizes, each a unit size times the
// factor (font sizes and the gap in whole pixels rounded up). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class DebugGuiScale final : public System::Object
{
    SCRIPT_CLASS(DebugGuiScale, System::Object)

public:
    static float get_Factor();
    static float get_RowHeight();
    // Method buttons' rows: one and a half rows.
    static float get_LargeRowHeight();
    static float get_Spacing();
    static int32_t get_SpacingPixels();
    // The console's box styles.
    static int32_t get_HeaderFontSize();
    // Label, button, member and the skin's box styles.
    static int32_t get_LabelFontSize();
    static int32_t get_LogFontSize();
    static int32_t get_FieldFontSize();
};
} // namespace OstrevanDiagnostics
