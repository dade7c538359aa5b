#pragma once
// Growing and shrinking arrays held in a variable (the engine stores arrays, not lists): each change puts
// a new array of the new length in the variable, order kept. Any thread; the caller owns the variable.
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace Ostrevan
{
class ArrayUtility : public System::Object
{
    SCRIPT_CLASS(ArrayUtility, System::Object)

public:
    template <class T> using ArrayRef = ScriptRuntime::Ref<System::Array<T>>;

    // Appends item (a variable holding no array gets a one-element one) and returns it.
    template <class T, class Item> static Item Add(ArrayRef<T>& array, Item item)
    {
        const int32_t length = array ? array->Length() : 0;
        ArrayRef<T> grown = System::Array<T>::New(length + 1);
        for (int32_t i = 0; i < length; ++i)
            (*grown)[i] = (*array)[i];
        (*grown)[length] = item;
        array = grown;
        return item;
    }

    // Removes the element at index. An index outside the array is no error: it warns, naming the index,
    // and leaves the same array in the variable. A variable holding no array raises NullReferenceException.
    template <class T> static void RemoveAt(ArrayRef<T>& array, int32_t index)
    {
        if (!array)
            ScriptRuntime::ThrowNullReference();
        const int32_t length = array->Length();
        if (index < 0 || index >= length)
        {
            WarnOutOfRange(index);
            return;
        }
        ArrayRef<T> shrunk = System::Array<T>::New(length - 1);
        for (int32_t i = 0, to = 0; i < length; ++i)
            if (i != index)
                (*shrunk)[to++] = (*array)[i];
        array = shrunk;
    }

    SCRIPT_HIDDEN static void WarnOutOfRange(int32_t index)
    {
        QuarnEngine::Debug::LogWarning(
            System::String::FromUtf8("ArrayUtility.RemoveAt: no element at index " + std::to_string(index)));
    }
};
} // namespace Ostrevan
