/*
 * Recycles lists of steps through one shared stack: Rent pops a set or makes one, Add fills it
 * while it is idle, MoveNext and GetCurrent walk it, and Release empties it and pushes it back.
 */
#include "Libraries/StandardScripts/Routines/RoutineSet.h"


namespace Ostrevan
{
namespace
{
constexpr int32_t kStepCapacity = 10;
}

void RoutineSet::Ctor()
{
    Object::Ctor();
    m_Steps = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>(kStepCapacity);
    m_Index = -1;
}

Ref<System::Collections::Generic::Stack<RoutineSet>> RoutineSet::get_Pool()
{
    if (s_Pool.IsNull())
        s_Pool = ScriptRuntime::New<System::Collections::Generic::Stack<RoutineSet>>();
    return s_Pool;
}

Ref<RoutineSet> RoutineSet::Rent()
{
    Ref<System::Collections::Generic::Stack<RoutineSet>> pool = get_Pool();
    return pool->get_Count() > 0 ? pool->Pop() : ScriptRuntime::New<RoutineSet>();
}

void RoutineSet::Add(Ref<System::Object> step)
{
    // The index leaves -1 at the first MoveNext and returns to it in Release, so the list is
    // closed to Add in between.
    if (m_Index != -1)
        ScriptRuntime::ThrowInvalidOperation("Steps cannot be added to a routine set while it runs.");
    m_Steps->Add(step);
}

RoutineSet* RoutineSet::SetOf(System::Object* object)
{
    if (object == nullptr || object->GetClass() == ScriptRuntime::ClassOf<ScriptRuntime::CoroutineEnumerator>())
        return nullptr;
    if (object->GetClass() == ScriptRuntime::ClassOf<RoutineSet>())
        return static_cast<RoutineSet*>(object);
    return ScriptRuntime::As<RoutineSet>(object).Get();
}

Ref<System::Object> RoutineSet::GetCurrent()
{
    if (m_Index < 0 || m_Index >= m_Steps->Count())
        ScriptRuntime::Raise(ScriptRuntime::New<System::InvalidOperationException>());
    return (*m_Steps)[m_Index];
}

bool RoutineSet::MoveNext()
{
    // With two steps the index goes 0, 1, 2: the third call returns false, and GetCurrent then
    // raises.
    ++m_Index;
    return m_Index < m_Steps->Count();
}

void RoutineSet::Release()
{
    // Emptied before the push, because Rent hands a pooled set out without resetting it.
    m_Steps->Clear();
    m_Index = -1;
    get_Pool()->Push(Ref<RoutineSet>(this));
}
} // namespace Ostrevan
