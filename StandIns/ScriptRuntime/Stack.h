#pragma once
// System.Collections.Stack: a last-in first-out collection of object references, kept in a growable
// array the collector traces. Not thread-safe: one thread uses a stack at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace ScriptRuntime
{
class Image;
}

namespace System::Collections
{
class Stack : public Object
{
    SCRIPT_CLASS(Stack, Object)

public:
    int32_t get_Count() const { return m_Size; }
    void Push(ScriptRuntime::Ref<Object> item);
    // The last pushed item, removed; InvalidOperationException when the stack is empty.
    ScriptRuntime::Ref<Object> Pop();
    // The last pushed item, left in place; InvalidOperationException when the stack is empty.
    ScriptRuntime::Ref<Object> Peek();
    void Clear();

private:
    friend void RegisterStackClass(ScriptRuntime::Image* corlib);
    ScriptRuntime::Ref<Array<Object>> m_Array; // traced
    int32_t m_Size = 0;
    int32_t m_Version = 0; // changes with every push, pop and clear
};

// Runtime start-up: the class record in the core library.
void RegisterStackClass(ScriptRuntime::Image* corlib);
} // namespace System::Collections
