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
    // A rented set of the steps, leaving out the shared empty routine (Routine.Completed and its
    // enumerator), to be yielded as one value.
    static Ref<RoutineSet> Of(Ref<System::Object> first, Ref<System::Object> second);
    static Ref<RoutineSet> Of(Ref<System::Object> first, Ref<System::Object> second, Ref<System::Object> third);

    Ref<System::Collections::IEnumerator> GetEnumerator() override { return Ref<RoutineSet>(this); }
    Ref<System::Object> GetCurrent() override; // InvalidOperationException outside the steps
    bool MoveNext() override;
    void Reset() override { Release(); }
    // Empties the set and gives it back to the pool.
    void Release();

    static Ref<System::Collections::Generic::Stack<RoutineSet>> get_Pool();

    Ref<System::Collections::Generic::List<System::Object>> m_Steps;
    int32_t m_Index = -1; // -1 while not being enumerated, else the position of Current

private:
    void AddUnlessCompleted(const Ref<System::Object>& step);

    static inline Ref<System::Collections::Generic::Stack<RoutineSet>> s_Pool;
};
} // namespace Ostrevan
