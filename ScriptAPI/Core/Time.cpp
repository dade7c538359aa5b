#include "ScriptAPI/Core/Time.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
float Time::get_time()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_time> s_Call(
        "QuarnEngine.Time::get_time()");
    return s_Call.Get()();
}

float Time::get_timeSinceLevelLoad()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_timeSinceLevelLoad> s_Call(
        "QuarnEngine.Time::get_timeSinceLevelLoad()");
    return s_Call.Get()();
}

float Time::get_deltaTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_deltaTime> s_Call(
        "QuarnEngine.Time::get_deltaTime()");
    return s_Call.Get()();
}

float Time::get_fixedTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_fixedTime> s_Call(
        "QuarnEngine.Time::get_fixedTime()");
    return s_Call.Get()();
}

float Time::get_unscaledTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_unscaledTime> s_Call(
        "QuarnEngine.Time::get_unscaledTime()");
    return s_Call.Get()();
}

float Time::get_unscaledDeltaTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_unscaledDeltaTime> s_Call(
        "QuarnEngine.Time::get_unscaledDeltaTime()");
    return s_Call.Get()();
}

float Time::get_fixedDeltaTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_fixedDeltaTime> s_Call(
        "QuarnEngine.Time::get_fixedDeltaTime()");
    return s_Call.Get()();
}

float Time::get_maximumDeltaTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_maximumDeltaTime> s_Call(
        "QuarnEngine.Time::get_maximumDeltaTime()");
    return s_Call.Get()();
}

float Time::get_smoothDeltaTime()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_smoothDeltaTime> s_Call(
        "QuarnEngine.Time::get_smoothDeltaTime()");
    return s_Call.Get()();
}

float Time::get_timeScale()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_timeScale> s_Call(
        "QuarnEngine.Time::get_timeScale()");
    return s_Call.Get()();
}

void Time::set_timeScale(float value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__set_timeScale> s_Call(
        "QuarnEngine.Time::set_timeScale(System.Single)");
    s_Call.Get()(value);
}

int32_t Time::get_frameCount()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_frameCount> s_Call(
        "QuarnEngine.Time::get_frameCount()");
    return s_Call.Get()();
}

float Time::get_realtimeSinceStartup()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_realtimeSinceStartup> s_Call(
        "QuarnEngine.Time::get_realtimeSinceStartup()");
    return s_Call.Get()();
}
} // namespace QuarnEngine
