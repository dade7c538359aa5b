#pragma once
// Boxed values: an object of the value type's class whose data follows the header at offset 16.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ScriptRuntime
{
[[noreturn]] void ThrowInvalidCast(const Class* from, const Class* to);

class BoxedValue final : public System::Object
{
    SCRIPT_CLASS(BoxedValue, System::Object)

public:
    ~BoxedValue() override; // runs the value type's destructor on the data when it has one
    // The value's own text when its class registers a parameterless ToString (a script struct's),
    // so a boxed vector logs as "(1.00, 2.00, 3.00)" rather than its class name; numbers, booleans,
    // characters and enumerations read as the class library's invariant text ("42", "1.5", "True",
    // the member's name); other values as their class name.
    ScriptRuntime::Ref<System::String> ToString() override;
    // Boxes of one class are equal when their values are: floating-point numbers by value (NaN equals
    // NaN, 0 equals -0), everything else by its bytes (references in a struct by identity).
    bool Equals(System::Object* other) override;
    int32_t GetHashCode() override; // equal boxes hash alike
    void* GetData() { return reinterpret_cast<char*>(this) + 16; }

    // A zeroed box of a value class; the caller owns the returned count. Null when memory runs out.
    static BoxedValue* Create(Class* valueClass);

private:
    BoxedValue() = default;
};

namespace Detail
{
// FNV-1a over bytes: the hash of plain values that have no equality of their own.
int32_t HashBytes(const void* bytes, size_t size);
} // namespace Detail

// Boxes a copy of a value (primitive, script struct or script enum).
template <class T> Ref<System::Object> Box(const T& value)
{
    static_assert(!ManagedType<T>, "only values are boxed");
    BoxedValue* box = BoxedValue::Create(ClassOf<T>());
    if (box == nullptr)
        Detail::ThrowOutOfMemory();
    Ref<System::Object> ref = Ref<System::Object>::Adopt(box);
    if constexpr (std::is_trivially_copyable_v<T>)
        std::memcpy(box->GetData(), &value, sizeof(T));
    else
        new (box->GetData()) T(value);
    return ref;
}

// Address of a boxed value's data (no type check), as the engine's unbox reads it.
inline void* UnboxAddress(System::Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + 16;
}

// The value inside a box of exactly T's class; raises InvalidCastException otherwise (also for null,
// as NullReferenceException).
template <class T> T& Unbox(System::Object* boxed)
{
    if (boxed == nullptr)
        ThrowNullReference();
    if (boxed->GetClass() != ClassOf<T>())
        ThrowInvalidCast(boxed->GetClass(), ClassOf<T>());
    return *static_cast<T*>(UnboxAddress(boxed));
}
} // namespace ScriptRuntime
