/*
 * These script methods give the tests effects they can check: fields moved by fixed steps,
 * exceptions thrown on purpose, and calls out to hooks. The hooks are static function pointers
 * that a test sets beforehand, and each is checked for null before use. Methods that call out or
 * drop a reference write a field afterwards, which shows that they ran on.
 */
#include "Runtime/Scripting/Tests/ScriptingTestScripts.h"

#include <cstdio>

namespace QuarnEngine
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // Reported before the s_Fail check, so a test sees the call even when it then throws.
    if (g_OnStartupCall != nullptr)
        g_OnStartupCall("RegisterUECatcher", "");
    if (s_Fail)
        ScriptRuntime::ThrowInvalidOperation("no catcher today");
}

} // namespace QuarnEngine

namespace Game
{
void Mover::Ctor()
{
    ScriptedBehaviour::Ctor();
    // The field starts at 0.0f, so reading 1.0f proves that this constructor ran.
    m_Speed = 1.0f;
}

void Mover::Update()
{
    m_Position.x += m_Speed;
    ++m_UpdateCount;
}

void LoadProbe::Throws()
{
    SCRIPT_FRAME();
    Report("Throws");
    ScriptRuntime::ThrowInvalidOperation("the probe fails");
}

void Mover::Fail()
{
    Explode();
}

void Mover::Explode()
{
    SCRIPT_FRAME();
    ScriptRuntime::ThrowInvalidOperation("the mover has no path");
}

Ref<System::String> Mover::Describe(bool flag, int32_t count, float scale, Ref<System::String> label,
                                    Ref<System::Object> any, Vector2 point, Ref<System::Array<int32_t>> values,
                                    MoverState state, int64_t big, void* pointer, uint64_t huge, Out<int32_t> doubled)
{
    char text[512];
    snprintf(text, sizeof(text), "%d %d %.2f %s %s (%.1f,%.1f) %d %d %lld %p %llu", flag ? 1 : 0, count, scale,
             label.IsNull() ? "null" : label->ToUtf8().c_str(), any.IsNull() ? "null" : any->GetClass()->GetFullName(),
             point.x, point.y, values.IsNull() ? -1 : values->Length(), static_cast<int32_t>(state),
             static_cast<long long>(big), pointer, static_cast<unsigned long long>(huge));
    // Written back to the caller: a count of 21 gives 42.
    doubled = count * 2;
    return System::String::FromUtf8(text);
}

void FastMover::Update()
{
    // Qualified calls bypass virtual dispatch, so nothing recurses; at speed 1.0 one update moves
    // x by 2.0 and counts 2.
    Mover::Update();
    Mover::Update();
}

void Mover::CallNative()
{
    if (s_NativeCall != nullptr)
        s_NativeCall(this);
    m_AfterNative = 1;
}

void Mover::LeaveRegistry()
{
    if (s_Registry.Get() == this)
        s_Registry = nullptr; // possibly the last counted reference: the object lives until the call ends
    m_AfterNative = 2;
}
} // namespace Game
