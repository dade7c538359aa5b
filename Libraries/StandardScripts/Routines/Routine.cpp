/*
 * Steps nested enumerators depth first with an explicit stack instead of recursion. StepFlattened
 * advances the innermost enumerator: a yielded routine suspends it, an ended one gives way to its
 * outer, and other values are handed out as current. The state belongs to the object being stepped
 * and arrives as references in FlattenFields, so iterators and routine handles run the same code.
 * The sentinels and the stack pool are shared by all flattenings.
 */
#include "Libraries/StandardScripts/Routines/Routine.h"

#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

namespace Ostrevan
{
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;
using System::Collections::Generic::Stack;

void Routine::MakeSentinels()
{
    // Array and enumerator are made together, so testing the array covers both.
    if (!s_Completed.IsNull())
        return;
    s_Completed = System::Array<System::Object>::New(0);
    s_CompletedEnumerator = ScriptRuntime::GetEnumerator(s_Completed.GetObject());
}

Ref<System::Array<System::Object>> Routine::get_Completed()
{
    MakeSentinels();
    return s_Completed;
}

Ref<IEnumerator> Routine::get_CompletedEnumerator()
{
    MakeSentinels();
    return s_CompletedEnumerator;
}

Ref<IEnumerator> Routine::Flatten(Ref<IEnumerator> enumerator)
{
    Ref<FlattenIterator> iterator = ScriptRuntime::New<FlattenIterator>();
    iterator->m_Root = enumerator;
    return iterator;
}

Ref<IEnumerator> RoutineEnumeratorOf(System::Object* value)
{
    if (value == nullptr)
        return Ref<IEnumerator>();
    // Tested before IEnumerable: a value that is both continues from where it stands instead of
    // being asked for another enumerator.
    if (Ref<IEnumerator> enumerator = ScriptRuntime::As<IEnumerator>(value); !enumerator.IsNull())
        return enumerator;
    if (ScriptRuntime::Is<IEnumerable>(value))
        return ScriptRuntime::GetEnumerator(value); // texts and arrays through their layout
    return Ref<IEnumerator>();
}

bool Routine::FlattenIterator::MoveNext()
{
    return StepFlattened({m_State, m_Current, m_Root, m_Suspended});
}

Ref<Stack<IEnumerator>> Routine::RentStack()
{
    if (s_StackPool.IsNull() || s_StackPool->get_Count() == 0)
        return ScriptRuntime::New<Stack<IEnumerator>>();
    return s_StackPool->Pop();
}

// The stack must be empty, because RentStack hands it out again without clearing it.
void Routine::ReturnStack(Ref<Stack<IEnumerator>> stack)
{
    if (s_StackPool.IsNull())
        s_StackPool = ScriptRuntime::New<Stack<Stack<IEnumerator>>>();
    s_StackPool->Push(stack);
}

bool Routine::StepFlattened(FlattenFields fields)
{
    if (fields.state != 0 && fields.state != 1)
        return false;
    // Stays -1 on every way out except the yield below, so after the end, or after a nested
    // routine raised, the next call returns false.
    fields.state = -1;
    for (;;)
    {
        Ref<IEnumerator> inProgress = fields.inProgress;
        // A set's coroutine step runs without a counted look at its value.
        if (System::Object* progress = inProgress.GetObject();
            progress != nullptr && progress->GetClass() == ScriptRuntime::ClassOf<RoutineSet>())
            if (System::Object* step = static_cast<RoutineSet*>(progress)->TakeNextCoroutine(); step != nullptr)
            {
                // The set itself is suspended as the outer routine and is asked for its next step
                // when this coroutine ends.
                Suspend(fields, std::move(inProgress), Ref<IEnumerator>::FromObject(step));
                continue;
            }
        // Without the interface look-ups of calls through the reference (a coroutine steps directly).
        System::Object* peeked = nullptr;
        if (!ScriptRuntime::MoveNextAndPeek(inProgress.GetObject(), peeked))
        {
            if (RoutineSet* set = RoutineSet::SetOf(inProgress.GetObject()); set != nullptr)
                set->Release();
            if (fields.suspended.IsNull())
                return false;
            // If A yielded B, the stack holds A while B runs. When B ends, A is popped, the count
            // is 0, the stack returns to the pool and A is stepped within this same call.
            fields.inProgress = fields.suspended->Pop();
            if (fields.suspended->get_Count() == 0)
                ReturnStack(std::move(fields.suspended)); // the field is null again: nothing is suspended
            continue;
        }
        // The shared empty routine costs neither a push nor a yield: the same enumerator is
        // stepped again at once.
        if (IsCompleted(peeked))
            continue;
        // Counted: an enumerable's enumerator is made below.
        Ref<System::Object> value(peeked);
        if (Ref<IEnumerator> nested = RoutineEnumeratorOf(peeked); !nested.IsNull())
        {
            Suspend(fields, std::move(inProgress), std::move(nested));
            continue;
        }
        // A null value also arrives here, since it is not a routine, and is handed out as current.
        fields.current = std::move(value);
        fields.state = 1;
        return true;
    }
}

void Routine::Suspend(FlattenFields& fields, Ref<IEnumerator> outer, Ref<IEnumerator> nested)
{
    // Null means that nothing is suspended, so a routine without nested ones never rents a stack.
    if (fields.suspended.IsNull())
        fields.suspended = RentStack();
    fields.suspended->Push(std::move(outer));
    fields.inProgress = std::move(nested);
}

void Routine::FlattenIterator::Reset()
{
    ScriptRuntime::ThrowNotSupported("A flattened routine cannot be reset.");
}
} // namespace Ostrevan
