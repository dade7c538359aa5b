#pragma once
// The routines ExtendedBehaviour's waiting and timed members return: each is its own enumerable and
// enumerator holding its arguments, and enumerating it again starts from the beginning (the first
// enumeration on the creating thread uses the object itself, any other one a fresh copy). Reset raises
// NotSupportedException. They yield null (one frame) rather than allocating wait objects, except the timed
// notification, which waits in WaitForSeconds until its time. Main thread.
#include "Libraries/StandardScripts/Routines/IAwaitable.h"
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace Ostrevan
{
class ExtendedBehaviour;
class TaskBehaviour;

class WaitingRoutine : public System::Object, public System::Collections::IEnumerable, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(WaitingRoutine, System::Object)

public:
    void Ctor();
    Ref<System::Collections::IEnumerator> GetEnumerator() override;
    Ref<System::Object> GetCurrent() override { return m_Current; }
    bool MoveNext() override;
    void Reset() override; // raises NotSupportedException
    void Dispose() {}

    // One step: true with the value to yield in m_Current, false at the end (the base has no steps).
    virtual bool Step() { return false; }
    // A fresh routine with the same arguments.
    virtual Ref<WaitingRoutine> Copy() { return ScriptRuntime::New<WaitingRoutine>(); }

    int32_t m_State = -2; // -2 before its first step, 0 running, -1 ended
    int32_t m_Step = 0;   // the step the routine is at (its own numbering)
    int32_t m_CreatingThread = 0;
    Ref<System::Object> m_Current;
};

// Until the target completed (status 2); a failed or null target is waited on for ever.
class WaitUntilCompletedRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(WaitUntilCompletedRoutine, WaitingRoutine)

public:
    void Ctor(Ref<IAwaitable> target);
    bool Step() override;
    Ref<WaitingRoutine> Copy() override;

    Ref<IAwaitable> m_Target;
};

// Until the task ended (status 2 or 3) or was destroyed.
class WaitUntilTaskEndedRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(WaitUntilTaskEndedRoutine, WaitingRoutine)

public:
    void Ctor(Ref<TaskBehaviour> task);
    bool Step() override;
    Ref<WaitingRoutine> Copy() override;

    Ref<TaskBehaviour> m_Task;
};

// Waits until game time reached the time, then one frame more, then notifies the owner's change listeners.
class NotifyChangedAtRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(NotifyChangedAtRoutine, WaitingRoutine)

public:
    void Ctor(Ref<ExtendedBehaviour> owner, float time);
    bool Step() override;
    Ref<WaitingRoutine> Copy() override;

    Ref<ExtendedBehaviour> m_Owner;
    float m_Time = 0.0f;
};
} // namespace Ostrevan
