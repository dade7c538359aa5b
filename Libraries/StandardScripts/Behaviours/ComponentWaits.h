#pragma once
// Routines a behaviour yields (or combines through RoutineSet) while its initialisation needs a component
// that appears later: until a T can be found, until it is done (status 2 or 3), or until it completed
// (status 2). The search is the library's component lookup on behalf of the owner, optionally by name.
// Each routine yields null (one frame) while it waits and, like the other waiting routines, gives a fresh
// wait when enumerated again. Main thread.
#include "Libraries/StandardScripts/Behaviours/BehaviourWaits.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Ostrevan
{
// Asks at every resumption, without logging, and ends once something was found.
template <class T> class WaitForComponentRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(WaitForComponentRoutine, WaitingRoutine)

public:
    void Ctor(Ref<ExtendedBehaviour> owner, Ref<System::String> name)
    {
        WaitingRoutine::Ctor();
        m_Owner = owner;
        m_Name = name;
    }
    bool Step() override
    {
        ExtendedBehaviour::ResolveComponent<T>(m_Owner.Get(), m_Found, m_Name, {.logError = false});
        return !m_Found;
    }
    Ref<WaitingRoutine> Copy() override { return ScriptRuntime::New<WaitForComponentRoutine>(m_Owner, m_Name); }

    Ref<ExtendedBehaviour> m_Owner;
    Ref<System::String> m_Name;
    Ref<T> m_Found;
};

// The warning of a done-wait that found nothing: the quoted type and the owner, with the owner as context.
void WarnComponentMissing(Ref<System::Type> type, Ref<ExtendedBehaviour> owner);

// Asks once, without logging: a missing component is warned about and ends the wait, as does one that is
// no awaitable; an awaitable is waited for until it completed or failed.
template <class T> class WaitForComponentDoneRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(WaitForComponentDoneRoutine, WaitingRoutine)

public:
    void Ctor(Ref<ExtendedBehaviour> owner, Ref<System::String> name)
    {
        WaitingRoutine::Ctor();
        m_Owner = owner;
        m_Name = name;
    }
    bool Step() override
    {
        if (m_Step == 0)
        {
            m_Step = 1;
            Ref<T> found;
            ExtendedBehaviour::ResolveComponent<T>(m_Owner.Get(), found, m_Name, {.logError = false});
            if (!found)
            {
                WarnComponentMissing(ScriptRuntime::TypeOf<T>(), m_Owner);
                return false;
            }
            m_Awaited = ScriptRuntime::As<IAwaitable>(Ref<System::Object>(found.GetObject()));
            if (!m_Awaited)
                return false;
        }
        if (!IAwaitable::IsDone(m_Awaited.Get()))
            return true;
        m_Awaited = Ref<IAwaitable>();
        return false;
    }
    Ref<WaitingRoutine> Copy() override
    {
        return ScriptRuntime::New<WaitForComponentDoneRoutine>(m_Owner, m_Name);
    }

    Ref<ExtendedBehaviour> m_Owner;
    Ref<System::String> m_Name;
    Ref<IAwaitable> m_Awaited;
};

// Asks once, logging a missing component as an error, then waits until it completed: a missing or failed
// component keeps the routine waiting for ever. T is an awaitable.
template <class T> class WaitForComponentCompletedRoutine : public WaitingRoutine
{
    SCRIPT_CLASS(WaitForComponentCompletedRoutine, WaitingRoutine)

public:
    void Ctor(Ref<ExtendedBehaviour> owner, Ref<System::String> name)
    {
        WaitingRoutine::Ctor();
        m_Owner = owner;
        m_Name = name;
    }
    bool Step() override
    {
        if (m_Step == 0)
        {
            m_Step = 1;
            ExtendedBehaviour::ResolveComponent<T>(m_Owner.Get(), m_Found, m_Name);
        }
        return !IAwaitable::IsCompleted(ScriptRuntime::As<IAwaitable>(Ref<System::Object>(m_Found.GetObject())).Get());
    }
    Ref<WaitingRoutine> Copy() override
    {
        return ScriptRuntime::New<WaitForComponentCompletedRoutine>(m_Owner, m_Name);
    }

    Ref<ExtendedBehaviour> m_Owner;
    Ref<System::String> m_Name;
    Ref<T> m_Found;
};

class ComponentWaits : public System::Object
{
    SCRIPT_CLASS(ComponentWaits, System::Object)

public:
    template <class T>
    static Ref<System::Collections::IEnumerable> WaitForComponent(Ref<ExtendedBehaviour> owner, Ref<System::String> name)
    {
        return Ref<System::Collections::IEnumerable>(ScriptRuntime::New<WaitForComponentRoutine<T>>(owner, name));
    }
    template <class T>
    static Ref<System::Collections::IEnumerable> WaitForComponentDone(Ref<ExtendedBehaviour> owner,
                                                                      Ref<System::String> name)
    {
        return Ref<System::Collections::IEnumerable>(ScriptRuntime::New<WaitForComponentDoneRoutine<T>>(owner, name));
    }
    template <class T>
    static Ref<System::Collections::IEnumerable> WaitForComponentCompleted(Ref<ExtendedBehaviour> owner,
                                                                           Ref<System::String> name)
    {
        return Ref<System::Collections::IEnumerable>(
            ScriptRuntime::New<WaitForComponentCompletedRoutine<T>>(owner, name));
    }
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Behaviours/ComponentWaits.h" // the class templates' descriptions
