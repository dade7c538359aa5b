#pragma once
// QuarnEngine.Animator: the script face of the engine's animator component: its parameter calls
// by name (a trigger, a bool) and the name hash that identifies parameters, states and tags. A destroyed
// animator raises NullReferenceException. Main thread (StringToHash: any thread).
#include "ScriptAPI/Behaviour.h"

#include <cstdint>

namespace QuarnEngine
{
class Animator : public Behaviour
{
    SCRIPT_CLASS(Animator, Behaviour)

public:
    void SetTrigger(ScriptRuntime::Ref<System::String> name) { SetTriggerString(name); }
    void SetBool(ScriptRuntime::Ref<System::String> name, bool value) { SetBoolString(name, value); }
    void SetTriggerString(ScriptRuntime::Ref<System::String> name);
    void SetBoolString(ScriptRuntime::Ref<System::String> name, bool value);
    // The CRC-32 of the name's UTF-8 text as a signed int; 0 for null and for the empty text.
    static int32_t StringToHash(ScriptRuntime::Ref<System::String> name);
};
} // namespace QuarnEngine
