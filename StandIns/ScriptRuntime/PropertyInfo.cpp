/*
 * Presents get_X and set_X methods as properties. GetProperties passes each method the type search
 * returns through ForGetter, which accepts getters by name and signature and looks up the matching
 * setter once. From then on the name, types, attributes, value and identity of a property all come
 * from its getter record; the setter only answers whether and how it can be written.
 */
#include "StandIns/ScriptRuntime/PropertyInfo.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <string>

namespace System::Reflection
{
namespace PropertyInfoCpp
{
constexpr const char kGetterPrefix[] = "get_";
// Leaves out the terminating zero that sizeof counts: 5 - 1 = 4.
constexpr size_t kPrefixLength = sizeof(kGetterPrefix) - 1;

bool IsVoid(const ScriptRuntime::Type* type)
{
    // A missing return type counts as void, and is tested first so that GetClass is not called on
    // null.
    return type == nullptr || type->GetClass() == ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::Void);
}

bool IsGetter(const ScriptRuntime::Method* method)
{
    // The prefix match proves that the name has at least four characters, so reading index 4 stays
    // within it. A method named just "get_" is rejected there.
    return std::strncmp(method->GetName(), kGetterPrefix, kPrefixLength) == 0 &&
           method->GetName()[kPrefixLength] != '\0' && method->GetParamCount() == 0 && !IsVoid(method->GetReturnType());
}

// The nearest set_X along the getter's class and its bases that takes the property's type and is static
// as the getter is.
const ScriptRuntime::Method* FindSetter(const ScriptRuntime::Method* getter)
{
    // "get_Health" becomes "set_Health". The getter must have passed IsGetter, which also
    // guarantees the return type used below is not null.
    const std::string name = std::string("set_") + (getter->GetName() + kPrefixLength);
    const ScriptRuntime::Class* propertyClass = getter->GetReturnType()->GetClass();
    // Starts at the class that declares the getter, so a setter added only in a derived class is
    // not found. A match in a nearer class hides those in its bases.
    for (const ScriptRuntime::Class* cls = getter->GetClass(); cls != nullptr; cls = cls->GetParent())
        for (const ScriptRuntime::Method* method : cls->GetMethods())
            if (name == method->GetName() && method->GetParamCount() == 1 && method->IsStatic() == getter->IsStatic() &&
                method->GetParamType(0)->GetClass() == propertyClass && !method->GetParamType(0)->IsByRef())
                return method;
    return nullptr;
}
} // namespace PropertyInfoCpp

ScriptRuntime::Ref<PropertyInfo> PropertyInfo::ForGetter(ScriptRuntime::Ref<MethodInfo> getter)
{
    // Everything else in this class relies on this check: the members use m_Getter without testing
    // it.
    if (getter.IsNull() || !PropertyInfoCpp::IsGetter(getter->GetRuntimeMethod()))
        return ScriptRuntime::Ref<PropertyInfo>();
    ScriptRuntime::Ref<PropertyInfo> property = ScriptRuntime::New<PropertyInfo>();
    property->m_Getter = getter->GetRuntimeMethod();
    property->m_Setter = PropertyInfoCpp::FindSetter(property->m_Getter);
    return property;
}

ScriptRuntime::Ref<Array<PropertyInfo>> PropertyInfo::GetProperties(ScriptRuntime::Ref<Type> type, BindingFlags flags)
{
    if (type.IsNull())
        ScriptRuntime::ThrowNullReference();
    ScriptRuntime::Ref<Array<MethodInfo>> methods = type->GetMethods(flags);
    // Gathered first because the array needs its length up front, and methods that are not getters
    // are dropped.
    ScriptRuntime::RuntimeVector<ScriptRuntime::Ref<PropertyInfo>> found;
    for (int32_t i = 0; i < methods->Length(); ++i)
        if (ScriptRuntime::Ref<PropertyInfo> property = ForGetter((*methods)[i]); !property.IsNull())
            found.push_back(property);
    ScriptRuntime::Ref<Array<PropertyInfo>> properties = Array<PropertyInfo>::New(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        (*properties)[static_cast<int32_t>(i)] = found[i];
    return properties;
}

ScriptRuntime::Ref<String> PropertyInfo::get_Name()
{
    return String::FromUtf8(m_Getter->GetName() + PropertyInfoCpp::kPrefixLength);
}

ScriptRuntime::Ref<Type> PropertyInfo::get_DeclaringType()
{
    return m_Getter->GetClass()->GetSystemType();
}

ScriptRuntime::Ref<Type> PropertyInfo::get_PropertyType()
{
    return TypeObjectOf(m_Getter->GetReturnType());
}

ScriptRuntime::Ref<MethodInfo> PropertyInfo::GetGetMethod()
{
    return MethodInfo::For(m_Getter);
}

ScriptRuntime::Ref<MethodInfo> PropertyInfo::GetSetMethod()
{
    return MethodInfo::For(m_Setter);
}

ScriptRuntime::Ref<Object> PropertyInfo::GetValue(ScriptRuntime::Ref<Object> target)
{
    // The empty argument array fits because IsGetter accepts only methods without parameters.
    return GetGetMethod()->Invoke(target, Array<Object>::New(0));
}

bool PropertyInfo::Equals(Object* other)
{
    const PropertyInfo* info = ScriptRuntime::As<PropertyInfo>(other).Get();
    // The setter is not compared, since FindSetter derives it from the getter.
    return info != nullptr && info->m_Getter == m_Getter;
}

int32_t PropertyInfo::GetHashCode()
{
    return HashOfRecord(m_Getter);
}

void PropertyInfo::GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources)
{
    // The inherit choice is passed on, so a property follows the inheritance rules of its getter
    // method.
    GetGetMethod()->GetAttributeSources(inherit, sources);
}
} // namespace System::Reflection
