/*
 * Polls the engine's input at the moment of the call and reduces it to a flag, a sign or a scaled
 * number. The held and down queries share one search and differ only in the engine test given to
 * it, and both axis methods put their two searches through one sign rule.
 */
#include "Libraries/Plugins/Input/InputKeys.h"

#include "ScriptAPI/Core/Mathf.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cmath>

namespace OstrevanPlugins
{
namespace
{
// The engine test is a template argument, so one loop serves both queries; an empty list gives
// false without calling it.
template <bool (*Test)(QuarnEngine::KeyCode)> bool AnyKey(const Ref<System::Array<QuarnEngine::KeyCode>>& keys)
{
    if (!keys)
        return false;
    for (int32_t i = 0; i < keys->Length(); ++i)
        if (Test((*keys)[i]))
            return true;
    return false;
}

// Equal flags cancel out: both true or both false give 0, and only negative gives -1.
int32_t Axis(bool positive, bool negative)
{
    if (!negative)
        return positive ? 1 : 0;
    return positive ? 0 : -1;
}
} // namespace

bool InputKeys::AnyKeyHeld(Ref<System::Array<QuarnEngine::KeyCode>> keys)
{
    return AnyKey<&QuarnEngine::Input::GetKeyInt>(keys);
}

bool InputKeys::AnyKeyDown(Ref<System::Array<QuarnEngine::KeyCode>> keys)
{
    return AnyKey<&QuarnEngine::Input::GetKeyDownInt>(keys);
}

int32_t InputKeys::KeyAxis(Ref<System::Array<QuarnEngine::KeyCode>> positive,
                           Ref<System::Array<QuarnEngine::KeyCode>> negative)
{
    const bool p = AnyKeyHeld(positive);
    const bool n = AnyKeyHeld(negative);
    return Axis(p, n);
}

int32_t InputKeys::KeyAxisDown(Ref<System::Array<QuarnEngine::KeyCode>> positive,
                               Ref<System::Array<QuarnEngine::KeyCode>> negative)
{
    const bool p = AnyKeyDown(positive);
    const bool n = AnyKeyDown(negative);
    return Axis(p, n);
}

float InputKeys::GetAxisRawSafe(Ref<System::String> axisName)
{
    try
    {
        return QuarnEngine::Input::GetAxisRaw(axisName);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // The bare throw passes on the same exception object with its own type.
        if (!exception.Is<System::ArgumentException>())
            throw;
        return 0.0f;
    }
}

float InputKeys::ApplyDeadZone(float value, float deadZone, float upper, float outMin, float outMax)
{
    const float magnitude = std::fabs(value);
    // The mapping works on the magnitude alone, so negative values mirror positive ones.
    const float sign = value < 0.0f ? -1.0f : 1.0f;
    // The comparison is strict, so a magnitude equal to deadZone already gives outMin.
    if (magnitude < deadZone)
        return 0.0f;
    if (magnitude > upper)
        return sign * outMax;
    // A band of no width would divide 0 by 0: a value on it counts as past the band.
    const float t = upper > deadZone ? (magnitude - deadZone) / (upper - deadZone) : 1.0f;
    // With a band of 0.2 to 1 and outputs 0 to 1, -0.6 gives t = 0.4 / 0.8 = 0.5 and a result of
    // -0.5.
    return sign * QuarnEngine::Mathf::Lerp(outMin, outMax, t);
}
} // namespace OstrevanPlugins
