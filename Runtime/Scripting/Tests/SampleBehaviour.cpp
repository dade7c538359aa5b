#include "Runtime/Scripting/Tests/SampleBehaviour.h"

#include <cstdio>

namespace ScriptingTestEngine
{
Ref<System::String> StackTraceUtility::ExtractStackTrace()
{
    return ScriptRuntime::CaptureStackTrace(1);
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exception, Ref<System::String>& message,
                                                           Ref<System::String>& stackTrace)
{
    if (s_FailExtraction)
        ScriptRuntime::ThrowInvalidOperation("the stack trace could not be read");
    Ref<System::Exception> thrown = ScriptRuntime::Cast<System::Exception>(exception);
    message = thrown->ToString();
    stackTrace = thrown->GetStackTrace();
}
} // namespace ScriptingTestEngine

namespace Game
{
Ref<Mover> Mover::s_Registry;

void Mover::Ctor()
{
    Behaviour::Ctor();
    m_Speed = 1.0f;
}

void Mover::Update()
{
    m_Position.x += m_Speed;
    ++m_UpdateCount;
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
                                    MoverState state, int64_t big, void* pointer, uint64_t huge, int32_t& doubled)
{
    char text[512];
    snprintf(text, sizeof(text), "%d %d %.2f %s %s (%.1f,%.1f) %d %d %lld %p %llu", flag ? 1 : 0, count, scale,
             label.IsNull() ? "null" : label->ToUtf8().c_str(), any.IsNull() ? "null" : any->GetClass()->GetFullName(),
             point.x, point.y, values.IsNull() ? -1 : values->Length(), static_cast<int32_t>(state),
             static_cast<long long>(big), pointer, static_cast<unsigned long long>(huge));
    doubled = count * 2;
    return System::String::FromUtf8(text);
}

void FastMover::Update()
{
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

void RegisterTestScripts()
{
    using namespace ScriptRuntime;
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    RegisterImage("QuarnEngine.dll");

    Image* core = RegisterImage("QuarnEngine.CoreModule.dll");
    using namespace ScriptingTestEngine;
    DefineClass<EngineObject>(core, "QuarnEngine", "Object")
        .Field("m_CachedPtr", &EngineObject::m_CachedPtr, kFieldPrivate);
    DefineClass<Behaviour>(core, "QuarnEngine", "Behaviour").Method<&Behaviour::Update>("Update", kVirtual);
    DefineClass<QuarnException>(core, "QuarnEngine", "QuarnException").Constructor();
    DefineClass<StackTraceUtility>(core, "QuarnEngine", "StackTraceUtility")
        .Method<&StackTraceUtility::ExtractStackTrace>("ExtractStackTrace")
        .Method<&StackTraceUtility::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                                        kMethodPublic, 0x6);

    Image* game = RegisterImage("Assembly-CSharp.dll");
    DefineClass<Vector2>(game, "Game", "Vector2")
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Method<&Vector2::Scale>("Scale");
    DefineClass<MoverState>(game, "Game", "MoverState")
        .EnumValue("Idle", MoverState::Idle)
        .EnumValue("Moving", MoverState::Moving)
        .EnumValue("Arrived", MoverState::Arrived);
    DefineClass<Mover>(game, "Game", "Mover")
        .Field("speed", &Mover::m_Speed)
        .Field("position", &Mover::m_Position)
        .Field("state", &Mover::m_State)
        .Field("updateCount", &Mover::m_UpdateCount, kFieldPrivate)
        .Field("moved", &Mover::m_Moved)
        .StaticField("registry", &Mover::s_Registry)
        .Constructor()
        .Method<&Mover::Awake>("Awake", kMethodPrivate)
        .Method<&Mover::Update>("Update", kVirtual)
        .Method<&Mover::GetUpdateCount>("GetUpdateCount")
        .Method<&Mover::IsMoving>("IsMoving")
        .Method<&Mover::GetSpeed>("GetSpeed")
        .Method<&Mover::GetPosition>("GetPosition")
        .Method<&Mover::Fail>("Fail")
        .Method<&Mover::SetFlag>("SetFlag")
        .Method<&Mover::Describe>("Describe", kMethodPublic, 0x800)
        .Method<&Mover::Add>("Add")
        .Method<&Mover::CallNative>("CallNative")
        .Method<&Mover::LeaveRegistry>("LeaveRegistry")
        .Method<&Mover::Subscribe>("Subscribe")
        .Method<&Mover::Unsubscribe>("Unsubscribe")
        .Method<&Mover::RaiseMoved>("RaiseMoved");
    DefineClass<FastMover>(game, "Game", "FastMover").Method<&FastMover::Update>("Update", kVirtual);
    Class* route = DefineClass<Route>(game, "Game", "Route");
    Class* leg = DefineClass<Leg>(game, "", "Leg").NestedIn(route);
    DefineClass<Stop>(game, "", "Stop").NestedIn(leg);
    DefineClass<Counter>(game, "Game", "Counter")
        .Field("total", &Counter::m_Total)
        .Method<&Counter::OnMoved>("OnMoved");
}
} // namespace Game
