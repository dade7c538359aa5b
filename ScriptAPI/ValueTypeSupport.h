#pragma once
// What the script API's value types share: the class library's float hash and int shifts, and the
// exact-type test of Equals(object). Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <bit>
#include <cstdint>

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
} // namespace QuarnEngine
