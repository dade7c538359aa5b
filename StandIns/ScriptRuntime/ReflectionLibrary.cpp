/*
 * Describes the reflection classes to the core library image, under the names script code uses.
 * Each class is one chained expression: DefineClass opens it, and the calls after it add enum
 * values, methods or a constructor. A method is given as a C++ pointer in the template argument
 * plus a name; its parameter and return types are part of the pointer, so no second list of them
 * has to be kept. RegisterReflectionClasses is the way in: it runs the three helpers in order and
 * then adds the exceptions, among them the one ThrowAmbiguousMatch raises.
 */
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/ParameterInfo.h"
#include "StandIns/ScriptRuntime/PropertyInfo.h"
#include "StandIns/ScriptRuntime/String.h"

namespace ScriptRuntime
{
// Goes through ThrowReflection, which creates the exception from the class of
// AmbiguousMatchException and raises it. It does not return, so a caller needs no return statement
// after it.
void ThrowAmbiguousMatch()
{
    ThrowReflection<System::Reflection::AmbiguousMatchException>("Ambiguous match found.");
}

namespace Detail
{
namespace ReflectionLibraryCpp
{
using System::Type;
using System::Reflection::BindingFlags;
using System::Reflection::FieldInfo;
using System::Reflection::MemberInfo;
using System::Reflection::MethodInfo;
using System::Reflection::ParameterInfo;
using System::Reflection::PropertyInfo;
// The casts below have to spell a signature exactly as it is declared. System::Array<T> without
// the Ref around it would match no overload and fail to compile.
template <class T> using ArrayOf = Ref<System::Array<T>>;
using Name = Ref<System::String>;

// The values come from the C++ enumerators, so the numbers on the two sides cannot drift apart.
// The names are separate strings that the compiler does not compare with them, so a renamed
// enumerator needs its string changed by hand.
void RegisterBindingFlags(Image* corlib)
{
    DefineClass<BindingFlags>(corlib, "System.Reflection", "BindingFlags")
        .EnumValue("Default", BindingFlags::Default)
        .EnumValue("IgnoreCase", BindingFlags::IgnoreCase)
        .EnumValue("DeclaredOnly", BindingFlags::DeclaredOnly)
        .EnumValue("Instance", BindingFlags::Instance)
        .EnumValue("Static", BindingFlags::Static)
        .EnumValue("Public", BindingFlags::Public)
        .EnumValue("NonPublic", BindingFlags::NonPublic)
        .EnumValue("FlattenHierarchy", BindingFlags::FlattenHierarchy)
        .EnumValue("InvokeMethod", BindingFlags::InvokeMethod)
        .EnumValue("CreateInstance", BindingFlags::CreateInstance)
        .EnumValue("GetField", BindingFlags::GetField)
        .EnumValue("SetField", BindingFlags::SetField)
        .EnumValue("GetProperty", BindingFlags::GetProperty)
        .EnumValue("SetProperty", BindingFlags::SetProperty)
        .EnumValue("ExactBinding", BindingFlags::ExactBinding);
}

void RegisterMembers(Image* corlib)
{
    // The two sets differ only in kMethodAbstract. MemberInfo registers get_Name and
    // get_DeclaringType as abstract, and the classes after it register the same two names with
    // kOverride.
    const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;
    const uint32_t kOverride = kMethodPublic | kMethodVirtual;
    // GetCustomAttributes is overloaded, so its bare address would be ambiguous as a template
    // argument; each cast picks one overload, (bool) or (Ref<Type>, bool). IsDefined is named
    // without a cast, so giving it a second overload in C++ would stop this chain from compiling
    // until a cast is added.
    DefineClass<MemberInfo>(corlib, "System.Reflection", "MemberInfo")
        .Method<&MemberInfo::get_Name>("get_Name", kAbstract)
        .Method<&MemberInfo::get_DeclaringType>("get_DeclaringType", kAbstract)
        .Method<static_cast<ArrayOf<System::Object> (MemberInfo::*)(bool)>(&MemberInfo::GetCustomAttributes)>(
            "GetCustomAttributes")
        .Method<static_cast<ArrayOf<System::Object> (MemberInfo::*)(Ref<Type>, bool)>(
            &MemberInfo::GetCustomAttributes)>("GetCustomAttributes")
        .Method<&MemberInfo::IsDefined>("IsDefined");
    DefineClass<FieldInfo>(corlib, "System.Reflection", "FieldInfo")
        .Method<&FieldInfo::get_Name>("get_Name", kOverride)
        .Method<&FieldInfo::get_DeclaringType>("get_DeclaringType", kOverride)
        .Method<&FieldInfo::get_FieldType>("get_FieldType")
        .Method<&FieldInfo::get_IsStatic>("get_IsStatic")
        .Method<&FieldInfo::get_IsPublic>("get_IsPublic")
        .Method<&FieldInfo::get_IsPrivate>("get_IsPrivate")
        .Method<&FieldInfo::GetValue>("GetValue")
        .Method<&FieldInfo::SetValue>("SetValue");
    DefineClass<MethodInfo>(corlib, "System.Reflection", "MethodInfo")
        .Method<&MethodInfo::get_Name>("get_Name", kOverride)
        .Method<&MethodInfo::get_DeclaringType>("get_DeclaringType", kOverride)
        .Method<&MethodInfo::get_ReturnType>("get_ReturnType")
        .Method<&MethodInfo::get_IsStatic>("get_IsStatic")
        .Method<&MethodInfo::get_IsPublic>("get_IsPublic")
        .Method<&MethodInfo::get_IsPrivate>("get_IsPrivate")
        .Method<&MethodInfo::get_IsFamily>("get_IsFamily")
        .Method<&MethodInfo::get_IsVirtual>("get_IsVirtual")
        .Method<&MethodInfo::get_IsAbstract>("get_IsAbstract")
        .Method<&MethodInfo::Invoke>("Invoke");
    // GetParameters is registered on this class and not in MethodInfo's chain above, so a search
    // by name has to start from ParameterInfo.
    DefineClass<ParameterInfo>(corlib, "System.Reflection", "ParameterInfo")
        .Method<&ParameterInfo::GetParameters>("GetParameters")
        .Method<&ParameterInfo::get_Name>("get_Name", kOverride)
        .Method<&ParameterInfo::get_DeclaringType>("get_DeclaringType", kOverride)
        .Method<&ParameterInfo::get_ParameterType>("get_ParameterType")
        .Method<&ParameterInfo::get_Position>("get_Position")
        .Method<&ParameterInfo::get_Member>("get_Member");
    // GetProperties sits here in the same way: RegisterType adds no property lookup to Type.
    DefineClass<PropertyInfo>(corlib, "System.Reflection", "PropertyInfo")
        .Method<&PropertyInfo::GetProperties>("GetProperties")
        .Method<&PropertyInfo::ForGetter>("ForGetter")
        .Method<&PropertyInfo::get_Name>("get_Name", kOverride)
        .Method<&PropertyInfo::get_DeclaringType>("get_DeclaringType", kOverride)
        .Method<&PropertyInfo::get_PropertyType>("get_PropertyType")
        .Method<&PropertyInfo::get_CanRead>("get_CanRead")
        .Method<&PropertyInfo::get_CanWrite>("get_CanWrite")
        .Method<&PropertyInfo::GetGetMethod>("GetGetMethod")
        .Method<&PropertyInfo::GetSetMethod>("GetSetMethod")
        .Method<&PropertyInfo::GetValue>("GetValue");
}

void RegisterType(Image* corlib)
{
    const uint32_t kOverride = kMethodPublic | kMethodVirtual;
    // The casts for GetType use (*), a plain function pointer, because both overloads are static;
    // the later ones use (Type::*), for calls on an instance. Overloads share one registered name
    // and differ in their parameters: GetMethod appears four times, from (Name) up to (Name,
    // BindingFlags, ArrayOf<Type>). A new overload needs its own entry with its own cast.
    DefineClass<Type>(corlib, "System", "Type")
        .Method<static_cast<Ref<Type> (*)(Name)>(&Type::GetType)>("GetType")
        .Method<static_cast<Ref<Type> (*)(Name, bool)>(&Type::GetType)>("GetType")
        .Method<&Type::get_Name>("get_Name", kOverride)
        .Method<&Type::get_FullName>("get_FullName")
        .Method<&Type::get_Namespace>("get_Namespace")
        .Method<&Type::get_DeclaringType>("get_DeclaringType", kOverride)
        .Method<&Type::get_BaseType>("get_BaseType")
        .Method<&Type::get_IsClass>("get_IsClass")
        .Method<&Type::get_IsInterface>("get_IsInterface")
        .Method<&Type::get_IsValueType>("get_IsValueType")
        .Method<&Type::get_IsPrimitive>("get_IsPrimitive")
        .Method<&Type::get_IsEnum>("get_IsEnum")
        .Method<&Type::get_IsArray>("get_IsArray")
        .Method<&Type::get_IsAbstract>("get_IsAbstract")
        .Method<&Type::get_IsSealed>("get_IsSealed")
        .Method<&Type::get_IsGenericType>("get_IsGenericType")
        .Method<&Type::GetElementType>("GetElementType")
        .Method<&Type::GetInterfaces>("GetInterfaces")
        .Method<&Type::IsAssignableFrom>("IsAssignableFrom")
        .Method<&Type::IsSubclassOf>("IsSubclassOf")
        .Method<&Type::IsInstanceOfType>("IsInstanceOfType")
        .Method<static_cast<Ref<MethodInfo> (Type::*)(Name)>(&Type::GetMethod)>("GetMethod")
        .Method<static_cast<Ref<MethodInfo> (Type::*)(Name, BindingFlags)>(&Type::GetMethod)>("GetMethod")
        .Method<static_cast<Ref<MethodInfo> (Type::*)(Name, ArrayOf<Type>)>(&Type::GetMethod)>("GetMethod")
        .Method<static_cast<Ref<MethodInfo> (Type::*)(Name, BindingFlags, ArrayOf<Type>)>(&Type::GetMethod)>(
            "GetMethod")
        .Method<static_cast<ArrayOf<MethodInfo> (Type::*)()>(&Type::GetMethods)>("GetMethods")
        .Method<static_cast<ArrayOf<MethodInfo> (Type::*)(BindingFlags)>(&Type::GetMethods)>("GetMethods")
        .Method<static_cast<Ref<FieldInfo> (Type::*)(Name)>(&Type::GetField)>("GetField")
        .Method<static_cast<Ref<FieldInfo> (Type::*)(Name, BindingFlags)>(&Type::GetField)>("GetField")
        .Method<static_cast<ArrayOf<FieldInfo> (Type::*)()>(&Type::GetFields)>("GetFields")
        .Method<static_cast<ArrayOf<FieldInfo> (Type::*)(BindingFlags)>(&Type::GetFields)>("GetFields")
        .Method<&Type::GetMembers>("GetMembers")
        .Method<&Type::ToString>("ToString", kOverride);
}

} // namespace ReflectionLibraryCpp

// The same corlib goes to each step, so these classes all land in one image. BindingFlags,
// MethodInfo and FieldInfo are defined before Type, whose method signatures use them.
void RegisterReflectionClasses(Image* corlib)
{
    ReflectionLibraryCpp::RegisterBindingFlags(corlib);
    ReflectionLibraryCpp::RegisterMembers(corlib);
    ReflectionLibraryCpp::RegisterType(corlib);
    using namespace System::Reflection;
    // The exceptions register a constructor and no methods of their own; they derive from
    // SystemException. ThrowReflection finds the class to create through ClassOf, so a new
    // exception type meant for it belongs in this list too.
    DefineClass<AmbiguousMatchException>(corlib, "System.Reflection", "AmbiguousMatchException").Constructor();
    DefineClass<TargetException>(corlib, "System.Reflection", "TargetException").Constructor();
    DefineClass<TargetParameterCountException>(corlib, "System.Reflection", "TargetParameterCountException")
        .Constructor();
    DefineClass<TargetInvocationException>(corlib, "System.Reflection", "TargetInvocationException").Constructor();
}
} // namespace Detail
} // namespace ScriptRuntime
