#include "SampleGame/Scripts/EngineCalls.h"

#include "Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace SampleGame
{
namespace EngineCalls
{
namespace
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// The engine's vector and the script struct share their layout: three floats.
static_assert(sizeof(QuarnEngine::Vector3) == 3 * sizeof(float), "Vector3 is three floats");
Vector3f* AsNative(QuarnEngine::Vector3* value)
{
    return reinterpret_cast<Vector3f*>(value);
}
const Vector3f* AsNative(const QuarnEngine::Vector3* value)
{
    return reinterpret_cast<const Vector3f*>(value);
}
} // namespace

float DeltaTime()
{
    static InternalCall<QuarnEngine_Time__get_deltaTime> s_Call("QuarnEngine.Time::get_deltaTime");
    return s_Call.Get()();
}

int32_t FrameCount()
{
    static InternalCall<QuarnEngine_Time__get_frameCount> s_Call("QuarnEngine.Time::get_frameCount");
    return s_Call.Get()();
}

bool PrimaryPressed()
{
    static InternalCall<QuarnEngine_Input__GetMouseButtonDown> s_Call("QuarnEngine.Input::GetMouseButtonDown");
    return s_Call.Get()(0);
}

bool PrimaryReleased()
{
    static InternalCall<QuarnEngine_Input__GetMouseButtonUp> s_Call("QuarnEngine.Input::GetMouseButtonUp");
    return s_Call.Get()(0);
}

QuarnEngine::Vector3 PointerPosition()
{
    static InternalCall<QuarnEngine_Input__get_mousePosition_Injected> s_Call(
        "QuarnEngine.Input::get_mousePosition_Injected");
    QuarnEngine::Vector3 position{};
    s_Call.Get()(AsNative(&position));
    return position;
}

QuarnEngine::Vector3 GetLocalPosition(QuarnEngine::Component* transform)
{
    static InternalCall<QuarnEngine_Transform__get_localPosition_Injected> s_Call(
        "QuarnEngine.Transform::get_localPosition_Injected");
    QuarnEngine::Vector3 position{};
    s_Call.Get()(transform, AsNative(&position));
    return position;
}

void SetLocalPosition(QuarnEngine::Component* transform, const QuarnEngine::Vector3& position)
{
    static InternalCall<QuarnEngine_Transform__set_localPosition_Injected> s_Call(
        "QuarnEngine.Transform::set_localPosition_Injected");
    s_Call.Get()(transform, AsNative(&position));
}

bool GetEnabled(QuarnEngine::Component* behaviour)
{
    static InternalCall<QuarnEngine_Behaviour__get_enabled> s_Call("QuarnEngine.Behaviour::get_enabled");
    return s_Call.Get()(behaviour);
}

void SetEnabled(QuarnEngine::Component* behaviour, bool enabled)
{
    static InternalCall<QuarnEngine_Behaviour__set_enabled> s_Call("QuarnEngine.Behaviour::set_enabled");
    s_Call.Get()(behaviour, enabled);
}
} // namespace EngineCalls
} // namespace SampleGame
