/*
 * Stores a flag beside an inline T, so even an empty instance contains a constructed T. Reads,
 * equality and hashing test the flag first and turn to T's own value only when it is set. The
 * class record is built from the C++ layout, so the data members and their registered slots have
 * to change together.
 */
#pragma once
// System.Nullable<T>: a value type's value or nothing. Equality is lifted: two empty values are equal, an
// empty and a present one are not, two present ones compare their values. Each T gets its class record
// ("Nullable`1") on first use.
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstddef>
#include <type_traits>

namespace System
{
template <class T> struct Nullable
{
    static_assert(!ScriptRuntime::ManagedType<T>, "Nullable holds value types only");
    static constexpr bool kScriptValueType = true;
    using ScriptSelf = Nullable;
    static ScriptRuntime::Class* StaticClass()
    {
        // DefineClass runs once per T even when threads arrive together; a null result is kept as
        // well and not retried.
        static ScriptRuntime::Class* const s_Class = DefineClass();
        return s_Class;
    }

    bool hasValue = false;
    T value{};

    // Aggregate initialization: it relies on hasValue being declared before value and on the
    // struct having no constructors.
    static Nullable Of(const T& present) { return Nullable{true, present}; }
    void Ctor(const T& present) { *this = Of(present); }

    bool get_HasValue() const { return hasValue; }
    // InvalidOperationException when empty.
    const T& get_Value() const
    {
        if (!hasValue)
            ScriptRuntime::ThrowInvalidOperation("Nullable object must have a value.");
        // The reference points into this instance, so it must not outlive it.
        return value;
    }
    T GetValueOrDefault() const { return hasValue ? value : T{}; }
    T GetValueOrDefault(const T& fallback) const { return hasValue ? value : fallback; }

    bool Equals(const Nullable& other) const
    {
        if (!hasValue || !other.hasValue)
            return hasValue == other.hasValue;
        return ScriptRuntime::Detail::DefaultEquals(value, other.value);
    }
    // Empty instances share the hash 0, as Equals treats them as equal.
    int32_t GetHashCode() const { return hasValue ? ScriptRuntime::Detail::DefaultHash(value) : 0; }
    friend bool operator==(const Nullable& a, const Nullable& b) { return a.Equals(b); }
    friend bool operator==(const Nullable& a, const T& b) { return a.Equals(Of(b)); }

private:
    static ScriptRuntime::Class* DefineClass()
    {
        using namespace ScriptRuntime::Detail;
        ScriptRuntime::ValueDestroyFn destroy = nullptr;
        // Stays null when T needs no destruction.
        if constexpr (!std::is_trivially_destructible_v<Nullable>)
            destroy = [](void* nullable) { static_cast<Nullable*>(nullable)->~Nullable(); };
        ScriptRuntime::Class* cls = CreateGenericValueClass("System", "Nullable`1", {ScriptRuntime::ClassOf<T>()},
                                                            static_cast<int32_t>(sizeof(Nullable)), destroy);
        if (cls == nullptr)
            return nullptr;
        // Slot offsets count from the start of a boxed object, whose value begins 16 bytes in:
        // with a 4-byte, 4-aligned T, hasValue is at 16 and value at 16 + 4 = 20.
        AddSlot<bool>(cls, "hasValue", 16 + static_cast<int32_t>(offsetof(Nullable, hasValue)));
        AddSlot<T>(cls, "value", 16 + static_cast<int32_t>(offsetof(Nullable, value)));
        return cls;
    }
};
} // namespace System
