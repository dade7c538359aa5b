/*
 * Answers from the class records what a nullable type wraps and which members a type declares.
 * DeclaredMembers gathers one level of the hierarchy at a time into a single list, which
 * GetMembersRecursive then filters by kind.
 */
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"

#include <cstring>

namespace Ostrevan
{
using System::Reflection::BindingFlags;
using System::Reflection::MemberInfo;

ScriptRuntime::Ref<System::Type> ReflectionBridge::GetNullableUnderlyingType(Ref<System::Type> type)
{
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("nullableType");
    const ScriptRuntime::Class* cls = type->GetRuntimeClass();
    // The name is compared because other generic value types can also have one argument:
    // Nullable<int32_t> passes and gives the type of int32_t.
    if (!cls->IsValueType() || !cls->IsGenericInstance() || cls->GetGenericArguments().size() != 1 ||
        std::strcmp(cls->GetFullName(), "System.Nullable`1") != 0)
        return nullptr;
    return Ref<System::Type>(cls->GetGenericArguments()[0]->GetSystemType());
}

ScriptRuntime::Ref<System::Collections::Generic::List<MemberInfo>> ReflectionBridge::DeclaredMembers(
    Ref<System::Type> type, bool includeInherited)
{
    // DeclaredOnly matters because the loop below climbs the bases itself; inherited members would
    // otherwise be listed again at each level.
    constexpr BindingFlags kDeclared = BindingFlags::DeclaredOnly | BindingFlags::Public | BindingFlags::NonPublic |
                                       BindingFlags::Instance | BindingFlags::Static;
    Ref<System::Collections::Generic::List<MemberInfo>> result =
        ScriptRuntime::New<System::Collections::Generic::List<MemberInfo>>();
    if (type.IsNull() && !includeInherited)
        ScriptRuntime::ThrowNullReference();
    // Without includeInherited the step yields null, which ends the loop after one pass.
    for (; !type.IsNull(); type = includeInherited ? type->get_BaseType() : Ref<System::Type>())
    {
        Ref<System::Array<MemberInfo>> declared = type->GetMembers(kDeclared);
        for (int32_t i = 0; i < declared->Length(); ++i)
            result->Add((*declared)[i]);
        for (ScriptRuntime::Class* nested : type->GetRuntimeClass()->GetNestedClasses())
            result->Add(Ref<MemberInfo>(nested->GetSystemType()));
    }
    return result;
}
} // namespace Ostrevan
