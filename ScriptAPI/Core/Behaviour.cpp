/*
 * Forwards each call to the engine through a function found by its signature text, passing this
 * wrapper along; no state is kept here.
 */
#include "ScriptAPI/Core/Behaviour.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
bool Behaviour::get_enabled()
{
    // Built on the first call and shared by all instances afterwards, so the text is given only
    // once.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Behaviour__get_enabled> s_Call(
        "QuarnEngine.Behaviour::get_enabled()");
    return s_Call.Get()(this);
}

void Behaviour::set_enabled(bool value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Behaviour__set_enabled> s_Call(
        "QuarnEngine.Behaviour::set_enabled(System.Boolean)");
    s_Call.Get()(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Behaviour__get_isActiveAndEnabled> s_Call(
        "QuarnEngine.Behaviour::get_isActiveAndEnabled()");
    return s_Call.Get()(this);
}
} // namespace QuarnEngine
