#include "Libraries/StandardScripts/Routines/Routine.h"

#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

namespace Ostrevan
{
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;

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
    if (m_State == 0)
        m_Suspended = ScriptRuntime::New<System::Collections::Generic::Stack<IEnumerator>>();
    else if (m_State != 1)
        return false;
    m_State = -1;
    System::Object* completed = get_Completed().GetObject();
    System::Object* completedEnumerator = get_CompletedEnumerator().GetObject();
    for (;;)
    {
        Ref<IEnumerator> inProgress = m_Root;
        if (!inProgress->MoveNext())
        {
            if (Ref<RoutineSet> set = ScriptRuntime::As<RoutineSet>(inProgress); !set.IsNull())
                set->Release();
            if (m_Suspended->get_Count() == 0)
                return false;
            m_Root = m_Suspended->Pop();
            continue;
        }
        Ref<System::Object> value = inProgress->GetCurrent();
        if (value.GetObject() == completed || value.GetObject() == completedEnumerator)
            continue;
        if (Ref<IEnumerator> nested = RoutineEnumeratorOf(value.GetObject()); !nested.IsNull())
        {
            m_Suspended->Push(inProgress);
            m_Root = nested;
            continue;
        }
        m_Current = value;
        m_State = 1;
        return true;
    }
}

void Routine::FlattenIterator::Reset()
{
    ScriptRuntime::ThrowNotSupported("A flattened routine cannot be reset.");
}
} // namespace Ostrevan
