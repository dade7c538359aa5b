#pragma once
// Routine flattening: a yielded value that is itself a routine (an enumerable or an enumerator, texts and
// arrays too) runs inline, to its end, before the outer routine continues, so nested routines cost no
// engine coroutine. Routine.Completed is the shared empty routine of methods with nothing to do; the
// flattening drops it (and its enumerator) by identity. Main thread.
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
    // A new flattening iterator over the enumerator.
    static Ref<System::Collections::IEnumerator> Flatten(Ref<System::Collections::IEnumerator> enumerator);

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

    static inline Ref<System::Array<System::Object>> s_Completed;
    static inline Ref<System::Collections::IEnumerator> s_CompletedEnumerator;
};

// A routine's value as an enumerator when it is a routine (an enumerator, or an enumerable's fresh
// enumerator; a RoutineSet is its own), else null.
Ref<System::Collections::IEnumerator> RoutineEnumeratorOf(System::Object* value);
} // namespace Ostrevan
