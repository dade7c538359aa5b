#pragma once
// Physical sizes on the screen for touch tolerances, drag thresholds and zoom steps: pixels per centimetre
// from the density the mobile players report, else an estimate from the screen width (a mobile player
// reporting exactly 0 also gets the estimate). Pure reads of Screen and Application, single precision.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class ScreenUtility : public System::Object
{
    SCRIPT_CLASS(ScreenUtility, System::Object)

public:
    static float DotsPerCentimeter();
    // Estimated pixels per inch of the running platform.
    static float FallbackDpi();
    static float ScreenWidthInCentimeters();
};
} // namespace Ostrevan
