#include "StandIns/ScriptRuntime/Array.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

namespace ScriptRuntime
{
Class* ArrayObject::GetElementClass() const
{
    return GetClass()->GetElementClass();
}

int32_t ArrayObject::GetElementSize() const
{
    return GetElementClass()->GetArrayElementSize();
}

ArrayObject::~ArrayObject()
{
    Class* element = GetElementClass();
    char* data = GetData();
    if (!element->IsValueType())
    {
        System::Object** slots = reinterpret_cast<System::Object**>(data);
        for (intptr_t i = 0; i < m_Length; ++i)
            if (slots[i] != nullptr)
                ReleaseReference(slots[i]);
        return;
    }
    if (ValueDestroyFn destroy = element->GetValueDestroy())
    {
        size_t size = static_cast<size_t>(element->GetArrayElementSize());
        for (intptr_t i = 0; i < m_Length; ++i)
            destroy(data + static_cast<size_t>(i) * size);
    }
}

ArrayObject* ArrayObject::Create(Class* elementClass, int64_t length)
{
    if (elementClass == nullptr || length < 0 || length > INT32_MAX)
        return nullptr;
    Class* arrayClass = elementClass->GetArrayClass(1);
    if (arrayClass == nullptr)
        return nullptr;
    size_t elementSize = static_cast<size_t>(elementClass->GetArrayElementSize());
    void* memory = Detail::AllocateObjectMemory(32 + static_cast<size_t>(length) * elementSize + 16);
    if (memory == nullptr)
        return nullptr;
    Detail::ExpectConstruction(memory);
    ArrayObject* array = new (memory) ArrayObject();
    array->m_Length = static_cast<intptr_t>(length);
    Detail::FinishConstruction(array, arrayClass, memory);
    return array;
}

void ArrayObject::SetObject(int64_t index, System::Object* object)
{
    System::Object** slot = reinterpret_cast<System::Object**>(GetData()) + index;
    if (object != nullptr)
        AddReference(object);
    System::Object* old = *slot;
    *slot = object;
    if (old != nullptr)
        ReleaseReference(old);
}

ArrayObject* NewArray(Class* elementClass, int64_t length)
{
    ArrayObject* array = ArrayObject::Create(elementClass, length);
    if (array != nullptr)
        DeferRelease(array);
    return array;
}
} // namespace ScriptRuntime
