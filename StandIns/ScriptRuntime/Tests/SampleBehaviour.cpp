/*
 * Implements Mover, the sample script class that the runtime's tests create and invoke. Update
 * moves it, counts the call and raises the event, while Patrol is a coroutine that yields Turn as
 * a nested one.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"

namespace Sample
{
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
    // The event is null without listeners. The count is already raised, so the first update passes
    // 1.
    if (m_Moved)
        m_Moved->Invoke(m_UpdateCount);
}

void Mover::SetSpeed(float speed)
{
    // Checked before the store, so a refused speed leaves the old one in place.
    if (speed < 0.0f)
        ScriptRuntime::ThrowArgumentOutOfRange("speed");
    m_Speed = speed;
}

bool Mover::TryGetFollowed(Out<Ref<Mover>> followed)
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
} // namespace Sample
