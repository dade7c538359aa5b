#pragma once
// QuarnEngine.Time: the frame and fixed-step clocks as game code reads them, and the time scale. Every
// member asks the engine's time manager afresh, so per-frame values read the same all through a frame
// while the real-time clock moves on between reads. Times are float seconds. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Time final : public System::Object
{
    SCRIPT_CLASS(Time, System::Object)

public:
    static float get_time();               // the frame's time on the scaled clock
    static float get_timeSinceLevelLoad(); // ... since the last level load
    static float get_deltaTime();          // the frame's length on the scaled clock
    static float get_fixedTime();          // the current fixed step's time
    static float get_unscaledTime();       // the frame's time ignoring the time scale
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();   // the fixed step's length
    static float get_maximumDeltaTime(); // the longest frame the fixed steps catch up on
    static float get_smoothDeltaTime();
    static float get_timeScale();
    // 0 stops the scaled clock; a negative value is refused with a logged error (no exception).
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    // Real seconds since start-up at the moment of the call.
    static float get_realtimeSinceStartup();
};
} // namespace QuarnEngine
