#pragma once
// A pooled sequence of routine steps yielded as one value: the flattening runs the steps in the order they
// were added, each routine step to its end before the next, then returns the set to the pool. A set is
// therefore yielded once; after it ran it is empty and may already serve the next Rent. Main thread.
#include "StandIns/ScriptRuntime/GenericStack.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class RoutineSet : public System::Object,
                   public System::Collections::IEnumerable,
                   public System::Collections::IEnumerator
{
    SCRIPT_CLASS(RoutineSet, System::Object)

public:
    void Ctor();
    // A set from the pool, or a new one when the pool is empty.
    static Ref<RoutineSet> Rent();
    int32_t get_Count() { return m_Steps->Count(); }
    // Raises InvalidOperationException while the set is being enumerated.
    void Add(Ref<System::Object> step);
    // Step builders: the value to yield for several steps. Steps that are the shared empty routine
    // (Routine.Completed or its enumerator) or value sources are left out; a first step that is a set
    // already is that set; nothing left gives Routine.Completed (and no set stays rented). One routine or
    // an array is returned as it is.
    static Ref<System::Object> Of(Ref<System::Object> a);
    static Ref<System::Object> Of(Ref<System::Object> a, Ref<System::Object> b);
    static Ref<System::Object> Of3(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c);
    static Ref<System::Object> Of4(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                   Ref<System::Object> d);
    static Ref<System::Object> Of5(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                   Ref<System::Object> d, Ref<System::Object> e);
    static Ref<System::Object> Of6(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                   Ref<System::Object> d, Ref<System::Object> e, Ref<System::Object> f);
    static Ref<System::Object> Of7(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c,
                                   Ref<System::Object> d, Ref<System::Object> e, Ref<System::Object> f,
                                   Ref<System::Object> g);
    static Ref<System::Collections::IEnumerable> Of(Ref<System::Collections::IEnumerable> routine) { return routine; }
    static Ref<System::Array<System::Object>> Of(Ref<System::Array<System::Object>> steps) { return steps; }
    static Ref<RoutineSet> From(Ref<System::Object> first);
    static void AddStep(Ref<RoutineSet> set, Ref<System::Object> step);
    static Ref<System::Object> Complete(Ref<RoutineSet> set);

    Ref<System::Collections::IEnumerator> GetEnumerator() override { return Ref<RoutineSet>(this); }
    Ref<System::Object> GetCurrent() override; // InvalidOperationException outside the steps
    bool MoveNext() override;
    void Reset() override { Release(); }
    // Empties the set and gives it back to the pool.
    void Release();

    // The flattening's walk of a set without a counted look at each value: the next step when it is a
    // coroutine (what sets mostly hold; never Routine.Completed's), with the set moved on to it; null, the
    // set unmoved, otherwise, and the caller steps the set as any enumerator. Read from the list each
    // time, so steps changed from outside the set run as the list holds them.
    SCRIPT_HIDDEN System::Object* TakeNextCoroutine()
    {
        const int32_t next = m_Index + 1;
        if (m_Steps.IsNull() || static_cast<uint32_t>(next) >= static_cast<uint32_t>(m_Steps->Count()))
            return nullptr;
        System::Object* step = (*m_Steps)[next].GetObject();
        if (step == nullptr || step->GetClass() != ScriptRuntime::ClassOf<ScriptRuntime::CoroutineEnumerator>())
            return nullptr;
        m_Index = next;
        return step;
    }
    // The object as a set when it is one (null for null and for anything else); a coroutine, the common
    // nested routine, is told apart by its class alone.
    SCRIPT_HIDDEN static RoutineSet* SetOf(System::Object* object);

    static Ref<System::Collections::Generic::Stack<RoutineSet>> get_Pool();

    Ref<System::Collections::Generic::List<System::Object>> m_Steps;
    int32_t m_Index = -1; // -1 while not being enumerated, else the position of Current

private:
    static inline Ref<System::Collections::Generic::Stack<RoutineSet>> s_Pool;
};
} // namespace Ostrevan
