/*
 * Creates, fills and destroys the runtime's one-dimensional arrays, whose elements lie inline
 * behind a 32-byte object header. Create and CreateUnzeroed both go through CreateFilled, and
 * NewArray hands the result to the deferred list. The element class, reached through the array's
 * own class, decides the slot size and whether slots are counted references or inline values.
 */
#include "StandIns/ScriptRuntime/Array.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <cstring>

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

// m_Length must be the allocated length again by now: a shortened visible length would leave the
// tail's references unreleased and its values undestroyed.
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

ArrayObject* ArrayObject::CreateFilled(Class* elementClass, int64_t length, Fill fill)
{
    // The INT32_MAX limit lets System::Array::Length narrow to int32_t without loss. Bad arguments
    // and exhausted memory both give null, so System::Array::New looks at the length's sign to
    // tell them apart.
    if (elementClass == nullptr || length < 0 || length > INT32_MAX)
        return nullptr;
    Class* arrayClass = elementClass->GetArrayClass(1);
    if (arrayClass == nullptr)
        return nullptr;
    // Ten 4-byte elements ask for 16 + 32 + 40 = 88 bytes.
    const size_t elementSize = static_cast<size_t>(elementClass->GetArrayElementSize());
    const size_t elementBytes = static_cast<size_t>(length) * elementSize;
    constexpr size_t kHeader = 32; // the object's header, bounds and length
    constexpr size_t kPrefix = 16; // the hidden counts before it
    void* memory = fill == Fill::kZeroed ? Detail::AllocateObjectMemory(kPrefix + kHeader + elementBytes)
                                         : Detail::AllocateUnzeroedObjectMemory(kPrefix + kHeader + elementBytes);
    if (memory == nullptr)
        return nullptr;
    // The header's fields the constructor leaves (the bounds) read as zero, as in a zeroed array: only the
    // elements wait for their maker.
    if (fill == Fill::kUnzeroed)
        std::memset(memory, 0, kHeader);
    Detail::ExpectConstruction(memory);
    ArrayObject* array = new (memory) ArrayObject();
    array->SetVisibleLength(length);
    Detail::FinishConstruction(array, arrayClass, memory);
    return array;
}

ArrayObject* ArrayObject::Create(Class* elementClass, int64_t length)
{
    return CreateFilled(elementClass, length, Fill::kZeroed);
}

ArrayObject* ArrayObject::CreateUnzeroed(Class* elementClass, int64_t length)
{
    // Reference slots, and value elements holding them, must read null until written.
    const bool plain = elementClass != nullptr && elementClass->IsValueType() && !elementClass->HasTracedReferences() &&
                       elementClass->GetValueDestroy() == nullptr;
    return CreateFilled(elementClass, length, plain ? Fill::kUnzeroed : Fill::kZeroed);
}

void ArrayObject::SetObject(int64_t index, System::Object* object)
{
    // The index is not checked here. The new object is counted before the old one is released, so
    // storing the object a slot already holds cannot free it, and the slot is updated before the
    // release can run a destructor.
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
    // Create's count passes to the deferred list, so a caller that keeps the array longer needs a
    // count of its own.
    ArrayObject* array = ArrayObject::Create(elementClass, length);
    if (array != nullptr)
        DeferRelease(array);
    return array;
}
} // namespace ScriptRuntime
