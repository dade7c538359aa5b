#pragma once
// The reflection queries the library's generic code makes, kept behind one class. Each forwards to the
// class library's reflection over the registered class records (StandIns/ScriptRuntime/ReflectionLibrary.h),
// never to C++ type traits, so only what a module registered is seen: members marked SCRIPT_HIDDEN (member
// templates, operators, C++-only helpers) have no record and no name reaches them (see the "Markers" of
// StandIns/ScriptRuntime/README.md). Any thread (the records are read only).
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class ReflectionBridge : public System::Object
{
    SCRIPT_CLASS(ReflectionBridge, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using BindingFlags = System::Reflection::BindingFlags;
    using MethodInfo = System::Reflection::MethodInfo;

    static bool IsClass(Ref<System::Type> type) { return type->get_IsClass(); }
    static bool IsValueType(Ref<System::Type> type) { return type->get_IsValueType(); }
    static bool IsPrimitive(Ref<System::Type> type) { return type->get_IsPrimitive(); }
    static bool IsEnum(Ref<System::Type> type) { return type->get_IsEnum(); }
    // Nullable.GetUnderlyingType: U for Nullable<U>, null for every other type.
    static Ref<System::Type> GetNullableUnderlyingType(Ref<System::Type> type);
    // The bytes of a value of the type (an enumeration's: its underlying integer's); for reference classes
    // the fields' bytes.
    static int32_t GetValueSize(Ref<System::Type> type) { return type->GetRuntimeClass()->GetValueSize(); }
    // A value of other can be stored in type.
    static bool IsAssignableFrom(Ref<System::Type> type, Ref<System::Type> other) { return type->IsAssignableFrom(other); }
    // The attributes of that class declared on the type (with inherit, on its bases too).
    static Ref<System::Array<System::Object>> GetCustomAttributes(Ref<System::Type> type, Ref<System::Type> attributeType,
                                                                  bool inherit)
    {
        return type->GetCustomAttributes(attributeType, inherit);
    }
    // The public instance or static method of that name.
    static Ref<MethodInfo> GetMethod(Ref<System::Type> type, Ref<System::String> name) { return type->GetMethod(name); }
    static Ref<MethodInfo> GetMethod(Ref<System::Type> type, Ref<System::String> name, BindingFlags flags)
    {
        return type->GetMethod(name, flags);
    }
    // With exactly these parameter types.
    static Ref<MethodInfo> GetMethod(Ref<System::Type> type, Ref<System::String> name, BindingFlags flags,
                                     Ref<System::Array<System::Type>> parameterTypes)
    {
        return type->GetMethod(name, flags, parameterTypes);
    }
    // A delegate of that type calling the static method; delegates made from one method record are equal
    // and report it (get_Method).
    static Ref<System::Delegate> CreateDelegate(Ref<System::Type> callbackType, Ref<MethodInfo> method)
    {
        return System::Delegate::CreateDelegate(callbackType, method);
    }
    // Bound to target; a method that does not bind gives null unless throwOnFailure.
    static Ref<System::Delegate> CreateDelegate(Ref<System::Type> callbackType, Ref<System::Object> target,
                                                Ref<MethodInfo> method, bool throwOnFailure)
    {
        return System::Delegate::CreateDelegate(callbackType, target, method, throwOnFailure);
    }

    // The members of kind TKind (FieldInfo, MethodInfo, Type for nested classes, or MemberInfo for all) the
    // type declares, public and not, instance and static: fields, script constructors and methods (a
    // property is its get_ and set_ methods), then nested classes; with includeInherited followed by the
    // same for its base, recursively. A null type with includeInherited gives an empty list; without it
    // raises NullReferenceException.
    template <class TKind>
    static Ref<System::Collections::Generic::List<TKind>> GetMembersRecursive(Ref<System::Type> type, bool includeInherited)
    {
        Ref<System::Collections::Generic::List<System::Reflection::MemberInfo>> members =
            DeclaredMembers(type, includeInherited);
        Ref<System::Collections::Generic::List<TKind>> result = ScriptRuntime::New<System::Collections::Generic::List<TKind>>();
        for (int32_t i = 0; i < members->Count(); ++i)
        {
            if (Ref<TKind> member = ScriptRuntime::As<TKind>((*members)[i]); !member.IsNull())
                result->Add(member);
        }
        return result;
    }

    // Every member GetMembersRecursive lists, of all kinds, derived type first.
    static Ref<System::Collections::Generic::List<System::Reflection::MemberInfo>> DeclaredMembers(Ref<System::Type> type,
                                                                                                   bool includeInherited);
};
} // namespace Ostrevan
