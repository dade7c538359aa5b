#pragma once
// What the script API's value types share: the class library's float hash and int shifts, the
// exact-type test of Equals(object) and the indexer over a vector's fields. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace QuarnEngine
{
// The 32-bit pattern as an int, with both zeros hashing to 0 (they compare equal, so they must hash alike).
inline int32_t FloatHash(float value)
{
    return value == 0.0f ? 0 : std::bit_cast<int32_t>(value);
}

// Left shifts wrap as the script language's int shifts do (no signed-overflow trap).
inline int32_t ShiftLeft(int32_t value, int shift)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << shift);
}

// The class library's float equality of Equals: equal values, or both NaN.
inline bool FloatEquals(float a, float b)
{
    return a == b || (a != a && b != b);
}

// The value inside other when it is a boxed T of exactly T's class; null for null or any other type.
template <class T> const T* AsBoxed(const ScriptRuntime::Ref<System::Object>& other)
{
    System::Object* object = other.GetObject();
    if (object == nullptr || object->GetClass() != ScriptRuntime::ClassOf<T>())
        return nullptr;
    return static_cast<const T*>(ScriptRuntime::UnboxAddress(object));
}

// The field at index of a vector whose fields are listed in order (the script indexer); raises
// IndexOutOfRangeException outside them. Const for a const vector.
template <class V, std::size_t N>
auto& FieldAt(V& vector, float std::remove_const_t<V>::*const (&fields)[N], int32_t index)
{
    if (static_cast<uint32_t>(index) >= N)
        ScriptRuntime::ThrowIndexOutOfRange();
    return vector.*fields[index];
}
} // namespace QuarnEngine
