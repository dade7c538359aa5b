#pragma once
// Routine flattening: a yielded value that is itself a routine (an enumerable or an enumerator, texts and
// arrays too) runs inline, to its end, before the outer routine continues, so nested routines cost no
// engine coroutine. Routine.Completed is the shared empty routine of methods with nothing to do; the
// flattening drops it (and its enumerator) by identity. The stack of suspended outer routines is taken
// from a pool when a nested routine starts and goes back as soon as no routine is suspended, so
// flattenings allocate no stack after warm-up. Main thread.
#include "StandIns/ScriptRuntime/GenericStack.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
using ScriptRuntime::Ref;

class Routine : public System::Object
{
    SCRIPT_CLASS(Routine, System::Object)

public:
    // An empty array used as a routine, and the enumerator taken from it when it was made (once).
    static Ref<System::Array<System::Object>> get_Completed();
    static Ref<System::Collections::IEnumerator> get_CompletedEnumerator();
    // Whether the value is one of the two, without counted copies of them (once made they live for good;
    // before, nothing is either).
    SCRIPT_HIDDEN static bool IsCompleted(const System::Object* value)
    {
        return value != nullptr && (value == s_Completed.GetObject() || value == s_CompletedEnumerator.GetObject());
    }
    // A new flattening iterator over the enumerator.
    static Ref<System::Collections::IEnumerator> Flatten(Ref<System::Collections::IEnumerator> enumerator);

    // The fields of one flattening, kept by the object that steps it (a FlattenIterator, or a routine
    // handle that flattens its routine itself).
    struct SCRIPT_HIDDEN FlattenFields
    {
        int32_t& state; // 0 fresh, 1 suspended after a yield, -1 running or ended
        Ref<System::Object>& current;
        Ref<System::Collections::IEnumerator>& inProgress;
        Ref<System::Collections::Generic::Stack<System::Collections::IEnumerator>>& suspended; // null while empty
    };
    // One step of a flattening (FlattenIterator.MoveNext): false once the routine ended (or when asked
    // again while it steps), else the next value that is not a routine is current.
    SCRIPT_HIDDEN static bool StepFlattened(FlattenFields fields);

    // Steps the enumerator in progress depth first; values that are not routines are its own values.
    class FlattenIterator : public System::Object, public System::Collections::IEnumerator
    {
        SCRIPT_CLASS(FlattenIterator, System::Object)

    public:
        bool MoveNext() override;
        Ref<System::Object> GetCurrent() override { return m_Current; }
        void Reset() override; // raises NotSupportedException
        void Dispose() {}

        int32_t m_State = 0; // 0 fresh, 1 suspended after a yield, -1 running or ended
        Ref<System::Object> m_Current;
        Ref<System::Collections::IEnumerator> m_Root; // the enumerator in progress
        Ref<System::Collections::Generic::Stack<System::Collections::IEnumerator>> m_Suspended;
    };

private:
    static void MakeSentinels();
    static Ref<System::Collections::Generic::Stack<System::Collections::IEnumerator>> RentStack();
    // The outer routine suspended (the stack rented when none is) and the nested one in progress.
    SCRIPT_HIDDEN static void Suspend(FlattenFields& fields, Ref<System::Collections::IEnumerator> outer,
                                      Ref<System::Collections::IEnumerator> nested);
    static void ReturnStack(Ref<System::Collections::Generic::Stack<System::Collections::IEnumerator>> stack);

    static inline Ref<System::Array<System::Object>> s_Completed;
    static inline Ref<System::Collections::IEnumerator> s_CompletedEnumerator;
    // Empty stacks of ended flattenings.
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::Stack<System::Collections::IEnumerator>>>
        s_StackPool;
};

// A routine's value as an enumerator when it is a routine (an enumerator, or an enumerable's fresh
// enumerator; a RoutineSet is its own), else null.
Ref<System::Collections::IEnumerator> RoutineEnumeratorOf(System::Object* value);
} // namespace Ostrevan
