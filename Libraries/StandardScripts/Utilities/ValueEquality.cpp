/*
 * Holds the non-template half of a cached equality test. On a type's first comparison AreEqual
 * finds nothing in the Comparers dictionary, has ChooseComparer pick a delegate and keeps it
 * through Store; later comparisons invoke the cached delegate directly. The ValuesEqual overloads
 * are the targets for primitives and are found by name and parameter types through reflection, so
 * their name and signatures are part of the contract.
 */
#include "Libraries/StandardScripts/Utilities/ValueEquality.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Reflection::BindingFlags;
using System::Reflection::MethodInfo;

namespace ValueEqualityCpp
{
// The lifted equality of the class library: the same presence, and equal values with the default standing
// in for a missing one. Narrow integers compare as the 32-bit ints they widen to (the same answer).
template <class T> bool Lifted(const System::Nullable<T>& a, const System::Nullable<T>& b)
{
    // Without this a missing int would equal a present 0, because the default stands in below. Two
    // missing values pass here and then compare default with default, which is true.
    if (a.hasValue != b.hasValue)
        return false;
    if constexpr (std::is_integral_v<T> && sizeof(T) < 4)
        return static_cast<int32_t>(a.GetValueOrDefault()) == static_cast<int32_t>(b.GetValueOrDefault());
    else if constexpr (std::is_same_v<T, System::Decimal>)
        return a.GetValueOrDefault().Equals(b.GetValueOrDefault());
    else
        return a.GetValueOrDefault() == b.GetValueOrDefault();
}

// The parameter list for a reflection lookup of a (T, T) function. For a nullable type the
// nullable type itself goes in, which selects the nullable overload and not the plain one.
Ref<System::Array<System::Type>> Pair(const Ref<System::Type>& type)
{
    Ref<System::Array<System::Type>> types = System::Array<System::Type>::New(2);
    (*types)[0] = type;
    (*types)[1] = type;
    return types;
}
} // namespace ValueEqualityCpp

// PrimitiveComparison must find an overload here for each primitive type that gets compared, in
// its plain or nullable form as needed; a type without one raises at its first comparison.
bool ValueEquality::ValuesEqual(bool a, bool b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<bool> a, Nullable<bool> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(uint8_t a, uint8_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<uint8_t> a, Nullable<uint8_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(int8_t a, int8_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<int8_t> a, Nullable<int8_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(char16_t a, char16_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<char16_t> a, Nullable<char16_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(int16_t a, int16_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<int16_t> a, Nullable<int16_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(uint16_t a, uint16_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<uint16_t> a, Nullable<uint16_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(int32_t a, int32_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<int32_t> a, Nullable<int32_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(uint32_t a, uint32_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<uint32_t> a, Nullable<uint32_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(int64_t a, int64_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<int64_t> a, Nullable<int64_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(uint64_t a, uint64_t b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<uint64_t> a, Nullable<uint64_t> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(float a, float b) { return a == b; }
// Two missing values are equal since both defaults are 0, while two present not-a-number values
// are unequal, as in the plain form.
bool ValueEquality::ValuesEqual(Nullable<float> a, Nullable<float> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(double a, double b) { return a == b; }
bool ValueEquality::ValuesEqual(Nullable<double> a, Nullable<double> b) { return ValueEqualityCpp::Lifted(a, b); }
bool ValueEquality::ValuesEqual(const Decimal& a, const Decimal& b) { return a.Equals(b); }
bool ValueEquality::ValuesEqual(const Nullable<Decimal>& a, const Nullable<Decimal>& b)
{
    return ValueEqualityCpp::Lifted(a, b);
}

// Only looks: it never chooses or stores a comparer, so asking about a type does not change how
// its first comparison goes.
Ref<System::Delegate> ValueEquality::CachedComparer(Ref<System::Type> type)
{
    Ref<System::Delegate>* slot = Comparers()->Find(type);
    return slot != nullptr ? *slot : Ref<System::Delegate>();
}

// Once made, the dictionary is not replaced, so the raw pointer stays usable while the static
// reference holds it.
System::Collections::Generic::Dictionary<System::Type, System::Delegate>* ValueEquality::Comparers()
{
    if (s_Comparers.IsNull())
        s_Comparers = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::Type, System::Delegate>>();
    return s_Comparers.Get();
}

// Puts the comparer in the cache before handing back a raw pointer, since the by-value reference
// is released on return and the dictionary's reference is then what AreEqual relies on when it
// invokes the result.
System::Delegate* ValueEquality::Store(const Ref<System::Type>& type, Ref<System::Delegate> comparer)
{
    Comparers()->set_Item(type, comparer);
    return comparer.Get(); // the cache keeps it
}

// The nullable flag only picks the error text; the lookup is steered by the type. For a nullable
// int32_t it asks for ValuesEqual with two Nullable<int32_t> parameters.
Ref<MethodInfo> ValueEquality::PrimitiveComparison(const Ref<System::Type>& type, bool nullable)
{
    Ref<MethodInfo> method =
        ReflectionBridge::GetMethod(ScriptRuntime::TypeOf<ValueEquality>(), System::String::FromUtf8(kComparisonName),
                                    BindingFlags::Public | BindingFlags::Static, ValueEqualityCpp::Pair(type));
    // Raises instead of returning null because ChooseComparer passes the result straight to
    // CreateDelegate and has no fallback for primitives.
    if (method.IsNull())
        ScriptRuntime::Raise(ScriptRuntime::New<System::Exception>(
            nullable ? SCRIPT_STR("ValueEquality has no comparison for this nullable primitive type")
                     : SCRIPT_STR("ValueEquality has no comparison for this primitive type")));
    return method;
}

// Owner and parameter are separate because a nullable's comparison is looked up on the underlying
// type: for a struct V the owner is V and both parameters are Nullable<V>. For plain V the two are
// the same.
Ref<MethodInfo> ValueEquality::StaticComparison(const Ref<System::Type>& owner, const char* name,
                                                const Ref<System::Type>& parameter)
{
    Ref<MethodInfo> method = ReflectionBridge::GetMethod(
        owner, System::String::FromUtf8(name),
        BindingFlags::Public | BindingFlags::Static | BindingFlags::InvokeMethod, ValueEqualityCpp::Pair(parameter));
    // A function with another return type counts as absent, because the delegate must return bool.
    // Null is an ordinary answer here: ChooseComparer then tries the operator name for a plain
    // type, or falls back to hash and Equals. Comparing the type pointers relies on one Type
    // object for bool.
    if (method.IsNull() || method->get_ReturnType().Get() != ScriptRuntime::TypeOf<bool>().Get())
        return nullptr;
    return method;
}
} // namespace Ostrevan
