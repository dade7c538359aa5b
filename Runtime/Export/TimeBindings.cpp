// The natives of the script class QuarnEngine.Time: the time manager's clocks as the script side sees
// them (times in float seconds). Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Input/TimeManager.h"

namespace TimeBindings
{
int32_t get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

float get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

float get_fixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}

float get_maximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}

float get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

float get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float get_time()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

float get_timeSinceLevelLoad()
{
    return static_cast<float>(GetTimeManager().GetTimeSinceSceneLoad());
}

float get_unscaledDeltaTime()
{
    return GetTimeManager().GetUnscaledDeltaTime();
}

float get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

// The time manager refuses (and logs) negative and NaN scales.
void set_timeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}
} // namespace TimeBindings
