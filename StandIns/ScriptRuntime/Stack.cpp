/*
 * Implements the stack on a growable array whose first m_Size slots are in use, the top at m_Size
 * - 1, and registers the class with its fields and methods.
 */
#include "StandIns/ScriptRuntime/Stack.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace System::Collections
{
using ScriptRuntime::Ref;

void Stack::Push(Ref<Object> item)
{
    // Full, or no array yet: a null array counts as length 0, so the first push allocates.
    if (m_Size == (m_Array.IsNull() ? 0 : m_Array->Length()))
        ScriptRuntime::Detail::GrowArray(m_Array, m_Size, m_Size + 1, 10);
    (*m_Array)[m_Size++] = item;
    ++m_Version;
}

Ref<Object> Stack::Pop()
{
    if (m_Size == 0)
        ScriptRuntime::ThrowInvalidOperation("Stack empty.");
    ++m_Version;
    // The local reference is taken before the slot is cleared, so the item survives until it is
    // returned.
    Ref<Object> item = (*m_Array)[--m_Size];
    (*m_Array)[m_Size] = nullptr; // the stack no longer keeps it alive
    return item;
}

Ref<Object> Stack::Peek()
{
    if (m_Size == 0)
        ScriptRuntime::ThrowInvalidOperation("Stack empty.");
    return (*m_Array)[m_Size - 1];
}

void Stack::Clear()
{
    // Slots from m_Size up are null already, since Pop clears them. The array itself is kept for
    // later pushes.
    for (int32_t i = 0; i < m_Size; ++i)
        (*m_Array)[i] = nullptr;
    m_Size = 0;
    ++m_Version;
}

void RegisterStackClass(ScriptRuntime::Image* corlib)
{
    using namespace ScriptRuntime;
    DefineClass<Stack>(corlib, "System.Collections", "Stack")
        .Field("m_Array", &Stack::m_Array, kFieldPrivate)
        .Field("m_Size", &Stack::m_Size, kFieldPrivate)
        .Field("m_Version", &Stack::m_Version, kFieldPrivate)
        .Constructor()
        .Method<&Stack::get_Count>("get_Count")
        .Method<&Stack::Push>("Push")
        .Method<&Stack::Pop>("Pop")
        .Method<&Stack::Peek>("Peek")
        .Method<&Stack::Clear>("Clear");
}
} // namespace System::Collections
