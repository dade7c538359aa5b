#pragma once
// Exact equality of two values of any type given as a type argument. References compare by identity, then
// by the first one's Equals. For a value type the comparison is chosen once, from the registered metadata
// (through ReflectionBridge), and kept in a library-wide cache from type to EqualityFunc: the primitive
// comparisons below for primitives and their nullable forms, the hash alone for enumerations of at most
// four bytes (exact there), hash and Equals for wider ones, otherwise the type's own static "ValuesEqual"
// or "op_Equality" taking (T, T) and returning bool, else hash and Equals. A chosen method becomes a
// delegate whose call goes to the method's typed entry, so a cached comparison allocates nothing. A value
// type must be registered (the runtime raises for one that is not). Main thread: the cache has no lock.
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/Nullable.h"

#include <cstdint>
#include <type_traits>

namespace Ostrevan
{
// A comparison of two values of T. Invoking a combined list calls each in order and gives the last result.
template <class T> using EqualityFunc = System::Func<bool(T, T)>;

class ValueEquality : public System::Object
{
    SCRIPT_CLASS(ValueEquality, System::Object)

public:
    template <class T> using Nullable = System::Nullable<T>;
    using Decimal = System::Decimal;

    // The name the cache looks up on this class (the primitive comparisons) and first on a value type.
    SCRIPT_HIDDEN static constexpr const char* kComparisonName = "ValuesEqual";
    // The name looked up on a value type that has no kComparisonName function: its equality operator.
    SCRIPT_HIDDEN static constexpr const char* kOperatorName = "op_Equality";

    template <class T> static bool AreEqual(const T& a, const T& b)
    {
        ScriptRuntime::Ref<System::Type> type = ScriptRuntime::TypeOf<T>();
        if (!ReflectionBridge::IsValueType(type))
            return ObjectsEqual(a, b);
        System::Delegate* cached = nullptr;
        if (ScriptRuntime::Ref<System::Delegate>* slot = Comparers()->Find(type))
            cached = slot->Get();
        else
            cached = Store(type, ChooseComparer<T>(type));
        return static_cast<EqualityFunc<T>*>(cached)->Invoke(a, b);
    }

    // The hash codes are equal (a missing reference raises NullReferenceException).
    template <class T> static bool HashEquals(const T& a, const T& b) { return HashOf(a) == HashOf(b); }
    // Both missing: true; one missing: false; else as HashEquals.
    template <class T> static bool HashEqualsOrBothNull(const T& a, const T& b)
    {
        if (IsMissing(a) || IsMissing(b))
            return IsMissing(a) && IsMissing(b);
        return HashOf(a) == HashOf(b);
    }
    // The hash codes are equal and a's Equals accepts b (a missing reference raises NullReferenceException).
    template <class T> static bool HashAndEquals(const T& a, const T& b)
    {
        return HashOf(a) == HashOf(b) && EqualsOf(a, b);
    }
    template <class T> static bool HashAndEqualsOrBothNull(const T& a, const T& b)
    {
        if (IsMissing(a) || IsMissing(b))
            return IsMissing(a) && IsMissing(b);
        return HashAndEquals(a, b);
    }

    // The primitive comparisons, a plain and a nullable form per type. A nullable pair is equal when both
    // have a value or both have none and the values (the type's default where there is none) are equal.
    static bool ValuesEqual(bool a, bool b);
    static bool ValuesEqual(Nullable<bool> a, Nullable<bool> b);
    static bool ValuesEqual(uint8_t a, uint8_t b);
    static bool ValuesEqual(Nullable<uint8_t> a, Nullable<uint8_t> b);
    static bool ValuesEqual(int8_t a, int8_t b);
    static bool ValuesEqual(Nullable<int8_t> a, Nullable<int8_t> b);
    static bool ValuesEqual(char16_t a, char16_t b);
    static bool ValuesEqual(Nullable<char16_t> a, Nullable<char16_t> b);
    static bool ValuesEqual(int16_t a, int16_t b);
    static bool ValuesEqual(Nullable<int16_t> a, Nullable<int16_t> b);
    static bool ValuesEqual(uint16_t a, uint16_t b);
    static bool ValuesEqual(Nullable<uint16_t> a, Nullable<uint16_t> b);
    static bool ValuesEqual(int32_t a, int32_t b);
    static bool ValuesEqual(Nullable<int32_t> a, Nullable<int32_t> b);
    static bool ValuesEqual(uint32_t a, uint32_t b);
    static bool ValuesEqual(Nullable<uint32_t> a, Nullable<uint32_t> b);
    static bool ValuesEqual(int64_t a, int64_t b);
    static bool ValuesEqual(Nullable<int64_t> a, Nullable<int64_t> b);
    static bool ValuesEqual(uint64_t a, uint64_t b);
    static bool ValuesEqual(Nullable<uint64_t> a, Nullable<uint64_t> b);
    // Not-a-number is unequal to itself; 0 equals -0.
    static bool ValuesEqual(float a, float b);
    static bool ValuesEqual(Nullable<float> a, Nullable<float> b);
    static bool ValuesEqual(double a, double b);
    static bool ValuesEqual(Nullable<double> a, Nullable<double> b);
    // By numeric value: 1.0 equals 1.00.
    static bool ValuesEqual(const Decimal& a, const Decimal& b);
    static bool ValuesEqual(const Nullable<Decimal>& a, const Nullable<Decimal>& b);

    // The comparer cached for the type; null before its first comparison. For tests.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Delegate> CachedComparer(ScriptRuntime::Ref<System::Type> type);

private:
    template <class T> struct NullableTraits : std::false_type
    {
    };
    template <class U> struct NullableTraits<Nullable<U>> : std::true_type
    {
    };

    template <class T> static bool IsMissing(const T& value)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            return value.IsNull();
        else if constexpr (NullableTraits<T>::value)
            return !value.hasValue;
        else
            return false;
    }
    // A nullable value's hash and Equals are its value's (a missing one is taken apart before).
    template <class T> static int32_t HashOf(const T& value)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            return value->GetHashCode();
        else if constexpr (NullableTraits<T>::value)
            return HashOf(value.value);
        else
            return ScriptRuntime::Detail::DefaultHash(value);
    }
    template <class T> static bool EqualsOf(const T& a, const T& b)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            return a->Equals(b.GetObject());
        else if constexpr (NullableTraits<T>::value)
            return EqualsOf(a.value, b.value);
        else
            return ScriptRuntime::Detail::DefaultEquals(a, b);
    }
    // The class library's static object equality: the same reference, or both present and a's Equals
    // accepts b.
    template <class T> static bool ObjectsEqual(const T& a, const T& b)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
        {
            System::Object* left = a.GetObject();
            System::Object* right = b.GetObject();
            if (left == right)
                return true;
            return left != nullptr && right != nullptr && left->Equals(right);
        }
        else
            return ScriptRuntime::Detail::DefaultEquals(a, b);
    }

    template <class T> static ScriptRuntime::Ref<System::Delegate> ChooseComparer(const ScriptRuntime::Ref<System::Type>& type)
    {
        using Func = EqualityFunc<T>;
        ScriptRuntime::Ref<System::Type> underlying = ReflectionBridge::GetNullableUnderlyingType(type);
        const bool nullable = !underlying.IsNull();
        ScriptRuntime::Ref<System::Type> subject = nullable ? underlying : type;
        ScriptRuntime::Ref<System::Type> delegateType = ScriptRuntime::TypeOf<Func>();
        if (ReflectionBridge::IsPrimitive(subject))
            return ReflectionBridge::CreateDelegate(delegateType, PrimitiveComparison(type, nullable));
        if (ReflectionBridge::IsEnum(subject))
        {
            const bool small = ReflectionBridge::GetValueSize(subject) <= 4;
            if (nullable)
                return small ? Func::template Static<&HashEqualsOrBothNull<T>>()
                             : Func::template Static<&HashAndEqualsOrBothNull<T>>();
            return small ? Func::template Static<&HashEquals<T>>() : Func::template Static<&HashAndEquals<T>>();
        }
        if (!nullable)
        {
            ScriptRuntime::Ref<System::Reflection::MethodInfo> own = StaticComparison(type, kComparisonName, type);
            if (own.IsNull())
                own = StaticComparison(type, kOperatorName, type);
            return own.IsNull() ? Func::template Static<&HashAndEquals<T>>()
                                : ReflectionBridge::CreateDelegate(delegateType, own);
        }
        ScriptRuntime::Ref<System::Reflection::MethodInfo> lifted = StaticComparison(underlying, kComparisonName, type);
        return lifted.IsNull() ? Func::template Static<&HashAndEqualsOrBothNull<T>>()
                               : ReflectionBridge::CreateDelegate(delegateType, lifted);
    }

    // The library-wide cache, made on first use.
    SCRIPT_HIDDEN static System::Collections::Generic::Dictionary<System::Type, System::Delegate>* Comparers();
    SCRIPT_HIDDEN static System::Delegate* Store(const ScriptRuntime::Ref<System::Type>& type, ScriptRuntime::Ref<System::Delegate> comparer);
    // This class's public static kComparisonName taking (type, type); raises System.Exception when absent.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Reflection::MethodInfo> PrimitiveComparison(const ScriptRuntime::Ref<System::Type>& type,
                                                                                  bool nullable);
    // owner's public static function of that name taking (parameter, parameter) and returning bool; null
    // when there is none.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Reflection::MethodInfo> StaticComparison(const ScriptRuntime::Ref<System::Type>& owner,
                                                                               const char* name,
                                                                               const ScriptRuntime::Ref<System::Type>& parameter);

    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::Type, System::Delegate>> s_Comparers;
};
} // namespace Ostrevan
