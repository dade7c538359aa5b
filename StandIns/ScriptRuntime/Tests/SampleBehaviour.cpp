#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"

namespace Sample
{
Ref<Mover> Mover::s_Registry;

void Mover::Ctor()
{
    Behaviour::Ctor();
    m_Speed = 1.0f;
    m_DisplayName = SCRIPT_STR("Mover");
    m_Convoy = New<System::Collections::Generic::List<Mover>>();
}

void Mover::Awake()
{
    SCRIPT_FRAME();
    m_State = MoverState::Moving;
}

void Mover::Update()
{
    SCRIPT_FRAME();
    m_Position.x += m_Speed;
    ++m_UpdateCount;
    if (m_Moved)
        m_Moved->Invoke(m_UpdateCount);
}

void Mover::SetSpeed(float speed)
{
    if (speed < 0.0f)
        ScriptRuntime::ThrowArgumentOutOfRange("speed");
    m_Speed = speed;
}

bool Mover::TryGetFollowed(Ref<Mover>& followed)
{
    followed = m_Follow;
    return !m_Follow.IsNull();
}

void Mover::Fail()
{
    SCRIPT_FRAME();
    ScriptRuntime::ThrowInvalidOperation("the mover has no path");
}

void Mover::LeaveRegistry()
{
    if (s_Registry.Get() == this)
        s_Registry = nullptr; // possibly the last reference: the object still lives until the call ends
    m_UpdateCount = -1;
}

Ref<IEnumerator> Mover::Patrol(float pause)
{
    m_State = MoverState::Moving;
    co_yield nullptr;
    co_yield New<WaitForSeconds>(pause);
    co_yield Turn();
    m_State = MoverState::Arrived;
}

Ref<IEnumerator> Mover::Turn()
{
    m_Position.y += 1.0f;
    co_yield nullptr;
}

void RegisterSampleScripts()
{
    using namespace ScriptRuntime;
    Image* image = RegisterImage("Assembly-CSharp.dll");
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;

    DefineClass<SerializeFieldAttribute>(image, "Sample", "SerializeField").Constructor();
    DefineClass<RangeAttribute>(image, "Sample", "RangeAttribute").Constructor<&RangeAttribute::Ctor>();
    DefineClass<EngineObject>(image, "Sample", "EngineObject")
        .Field("m_CachedPtr", &EngineObject::m_CachedPtr, kFieldPrivate);
    DefineClass<Behaviour>(image, "Sample", "Behaviour")
        .Field("m_Enabled", &Behaviour::m_Enabled)
        .Method<&Behaviour::Update>("Update", kVirtual);
    DefineClass<Vector2>(image, "Sample", "Vector2").Field("x", &Vector2::x).Field("y", &Vector2::y);
    DefineClass<MoverState>(image, "Sample", "MoverState")
        .EnumValue("Idle", MoverState::Idle)
        .EnumValue("Moving", MoverState::Moving)
        .EnumValue("Arrived", MoverState::Arrived);
    DefineClass<IMovable>(image, "Sample", "IMovable")
        .Method<&IMovable::GetPosition>("GetPosition", kVirtual | kMethodAbstract);
    DefineClass<WaitForSeconds>(image, "Sample", "WaitForSeconds")
        .Field("m_Seconds", &WaitForSeconds::m_Seconds)
        .Constructor<&WaitForSeconds::Ctor>();
    DefineClass<Mover>(image, "Sample", "Mover")
        .Interface<IMovable>()
        .Field("speed", &Mover::m_Speed)
        .WithAttribute<SerializeFieldAttribute>()
        .WithAttribute<RangeAttribute>(0.0f, 10.0f)
        .Field("position", &Mover::m_Position)
        .Field("state", &Mover::m_State)
        .Field("follow", &Mover::m_Follow)
        .Field("displayName", &Mover::m_DisplayName)
        .Field("convoy", &Mover::m_Convoy)
        .Field("moved", &Mover::m_Moved)
        .Field("updateCount", &Mover::m_UpdateCount, kFieldPrivate)
        .StaticField("registry", &Mover::s_Registry)
        .Constructor()
        .Method<&Mover::Awake>("Awake", kMethodPrivate)
        .Method<&Mover::Update>("Update", kVirtual)
        .Method<&Mover::GetPosition>("GetPosition", kVirtual | kMethodFinal)
        .Method<&Mover::SetSpeed>("SetSpeed")
        .Method<&Mover::TryGetFollowed>("TryGetFollowed", kMethodPublic, 0x1)
        .Method<&Mover::Fail>("Fail")
        .Method<&Mover::LeaveRegistry>("LeaveRegistry")
        .Method<&Mover::Patrol>("Patrol")
        .Method<&Mover::Turn>("Turn", kMethodPrivate);
    DefineClass<Counter>(image, "Sample", "Counter")
        .Field("total", &Counter::m_Total)
        .Method<&Counter::OnMoved>("OnMoved");
}
} // namespace Sample
