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
    fields.state = -1;
    System::Object* completed = get_Completed().GetObject();
    System::Object* completedEnumerator = get_CompletedEnumerator().GetObject();
    for (;;)
    {
        Ref<IEnumerator> inProgress = fields.inProgress;
        if (!inProgress->MoveNext())
        {
            if (Ref<RoutineSet> set = ScriptRuntime::As<RoutineSet>(inProgress); !set.IsNull())
                set->Release();
            if (fields.suspended.IsNull())
                return false;
            fields.inProgress = fields.suspended->Pop();
            if (fields.suspended->get_Count() == 0)
                ReturnStack(std::move(fields.suspended)); // the field is null again: nothing is suspended
            continue;
        }
        Ref<System::Object> value = inProgress->GetCurrent();
        if (value.GetObject() == completed || value.GetObject() == completedEnumerator)
            continue;
        if (Ref<IEnumerator> nested = RoutineEnumeratorOf(value.GetObject()); !nested.IsNull())
        {
            if (fields.suspended.IsNull())
                fields.suspended = RentStack();
            fields.suspended->Push(inProgress);
            fields.inProgress = nested;
            continue;
        }
        fields.current = value;
        fields.state = 1;
        return true;
    }
}

void Routine::FlattenIterator::Reset()
{
    ScriptRuntime::ThrowNotSupported("A flattened routine cannot be reset.");
}
} // namespace Ostrevan
