#include "Libraries/StandardScripts/Behaviours/BehaviourWaits.h"

#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/ManagedThread.h"

#include <algorithm>

namespace Ostrevan
{
using System::Collections::IEnumerator;

namespace
{
constexpr int32_t kNotEnumerated = -2;
constexpr int32_t kEnded = -1;
constexpr int32_t kRunning = 0;
} // namespace

void WaitingRoutine::Ctor()
{
    Object::Ctor();
    m_State = kNotEnumerated;
    m_CreatingThread = System::Environment::get_CurrentManagedThreadId();
}

Ref<IEnumerator> WaitingRoutine::GetEnumerator()
{
    Ref<WaitingRoutine> routine(this);
    if (m_State != kNotEnumerated || m_CreatingThread != System::Environment::get_CurrentManagedThreadId())
        routine = Copy();
    routine->m_State = kRunning;
    return Ref<IEnumerator>(routine);
}

bool WaitingRoutine::MoveNext()
{
    if (m_State == kNotEnumerated)
        m_State = kRunning; // stepped as an enumerator without asking for one
    if (m_State != kRunning)
        return false;
    m_Current = Ref<System::Object>();
    if (Step())
        return true;
    m_State = kEnded;
    return false;
}

void WaitingRoutine::Reset()
{
    ScriptRuntime::ThrowNotSupported("A waiting routine cannot be reset; enumerate it again.");
}

void WaitUntilCompletedRoutine::Ctor(Ref<IAwaitable> target)
{
    WaitingRoutine::Ctor();
    m_Target = target;
}

bool WaitUntilCompletedRoutine::Step()
{
    return !IAwaitable::IsCompleted(m_Target.Get());
}

Ref<WaitingRoutine> WaitUntilCompletedRoutine::Copy()
{
    return ScriptRuntime::New<WaitUntilCompletedRoutine>(m_Target);
}

void WaitUntilTaskEndedRoutine::Ctor(Ref<TaskBehaviour> task)
{
    WaitingRoutine::Ctor();
    m_Task = task;
}

bool WaitUntilTaskEndedRoutine::Step()
{
    if (!m_Task)
        return false;
    int32_t status = m_Task->Status;
    return status != kStatusCompleted && status != kStatusFailed;
}

Ref<WaitingRoutine> WaitUntilTaskEndedRoutine::Copy()
{
    return ScriptRuntime::New<WaitUntilTaskEndedRoutine>(m_Task);
}

void NotifyChangedAtRoutine::Ctor(Ref<ExtendedBehaviour> owner, float time)
{
    WaitingRoutine::Ctor();
    m_Owner = owner;
    m_Time = time;
}

bool NotifyChangedAtRoutine::Step()
{
    constexpr int32_t kWaiting = 0;
    constexpr int32_t kLastFrame = 1;
    if (m_Step == kWaiting)
    {
        float now = QuarnEngine::Time::get_time();
        if (now < m_Time)
        {
            m_Current = ScriptRuntime::New<QuarnEngine::WaitForSeconds>(std::max(0.0f, m_Time - now));
            return true;
        }
        m_Step = kLastFrame;
        return true; // null: one frame more
    }
    if (m_Step == kLastFrame)
    {
        m_Step = kLastFrame + 1;
        m_Owner->NotifyChanged();
    }
    return false;
}

Ref<WaitingRoutine> NotifyChangedAtRoutine::Copy()
{
    return ScriptRuntime::New<NotifyChangedAtRoutine>(m_Owner, m_Time);
}
} // namespace Ostrevan
