#pragma once
// The developer GUI's sizes on this screen: rows of 20 and 30 units times the density factor, the
// screen's dpi over 160 (1 when the screen reports no dpi). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugGuiScale final : public System::Object
{
    SCRIPT_CLASS(DebugGuiScale, System::Object)

public:
    static float get_Factor();
    static float get_RowHeight();
    static float get_LargeRowHeight();
};
} // namespace OstrevanDiagnostics
