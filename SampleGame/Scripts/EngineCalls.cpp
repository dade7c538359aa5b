/*
 * Forwards three script calls to engine natives, each looked up by its binding name through a
 * function-local static that is built on the first call and used again after it.
 */
#include "SampleGame/Scripts/EngineCalls.h"

#include "Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace SampleGame
{
namespace EngineCalls
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

float DeltaTime()
{
    static InternalCall<QuarnEngine_Time__get_deltaTime> s_Call("QuarnEngine.Time::get_deltaTime");
    return s_Call.Get()();
}

bool GetEnabled(QuarnEngine::Component* behaviour)
{
    // The signature type has to match the named native, which is called straight through it.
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
