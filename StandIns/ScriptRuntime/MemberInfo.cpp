#include "StandIns/ScriptRuntime/MemberInfo.h"

#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <string>
#include <utility>

namespace System::Reflection
{
namespace MemberInfoCpp
{
// The AttributeUsage an attribute class declares, or inherits from its base attribute classes.
AttributeUsageAttribute* FindUsage(const ScriptRuntime::Class* attributeClass)
{
    for (const ScriptRuntime::Class* cls = attributeClass; cls != nullptr; cls = cls->GetParent())
        if (Object* usage =
                ScriptRuntime::GetAttribute(cls->GetAttributeInfo(), ScriptRuntime::ClassOf<AttributeUsageAttribute>()))
            return static_cast<AttributeUsageAttribute*>(usage);
    return nullptr;
}

// Whether an attribute of a base (class or overridden method) counts for the member, given the first
// nearerCount attributes found on nearer sources.
bool IsInherited(const ScriptRuntime::RuntimeVector<ScriptRuntime::Ref<Object>>& found, size_t nearerCount,
                 const Object* attribute)
{
    const AttributeUsageAttribute* usage = FindUsage(attribute->GetClass());
    if (usage != nullptr && !usage->m_inherited)
        return false;
    if (usage != nullptr && usage->m_allowMultiple)
        return true;
    for (size_t i = 0; i < nearerCount; ++i)
        if (found[i].GetObject()->GetClass() == attribute->GetClass())
            return false;
    return true;
}

ScriptRuntime::Ref<Array<Object>> Collect(MemberInfo& member, const ScriptRuntime::Class* attributeClass, bool inherit)
{
    ScriptRuntime::RuntimeVector<int32_t> sources;
    member.GetAttributeSources(inherit, sources);
    ScriptRuntime::RuntimeVector<ScriptRuntime::Ref<Object>> found;
    for (size_t source = 0; source < sources.size(); ++source)
    {
        const size_t nearerCount = found.size();
        for (ScriptRuntime::Ref<Object>& attribute : ScriptRuntime::ConstructAttributesOf(sources[source], attributeClass))
            if (source == 0 || IsInherited(found, nearerCount, attribute.GetObject()))
                found.push_back(std::move(attribute));
    }
    ScriptRuntime::Ref<Array<Object>> array = Array<Object>::New(static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = found[i];
    return array;
}

const ScriptRuntime::Class* RequireAttributeClass(const ScriptRuntime::Ref<Type>& attributeType)
{
    if (attributeType.IsNull())
        ScriptRuntime::ThrowArgumentNull("attributeType");
    return attributeType->GetRuntimeClass();
}
} // namespace MemberInfoCpp

ScriptRuntime::Ref<Array<Object>> MemberInfo::GetCustomAttributes(bool inherit)
{
    return MemberInfoCpp::Collect(*this, nullptr, inherit);
}

ScriptRuntime::Ref<Array<Object>> MemberInfo::GetCustomAttributes(ScriptRuntime::Ref<Type> attributeType, bool inherit)
{
    return MemberInfoCpp::Collect(*this, MemberInfoCpp::RequireAttributeClass(attributeType), inherit);
}

bool MemberInfo::IsDefined(ScriptRuntime::Ref<Type> attributeType, bool inherit)
{
    return GetCustomAttributes(std::move(attributeType), inherit)->Length() > 0;
}

ScriptRuntime::Ref<Type> MemberInfo::TypeObjectOf(const ScriptRuntime::Type* type)
{
    return type != nullptr ? type->GetClass()->GetSystemType() : nullptr;
}

int32_t MemberInfo::HashOfRecord(const void* record)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(record);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

ScriptRuntime::Ref<String> MemberInfo::QualifiedName(const ScriptRuntime::Class* cls, const char* name)
{
    std::string text = cls->GetFullName();
    text += "::";
    text += name;
    return String::FromUtf8(text);
}

bool MemberInfo::HasAccess(uint32_t memberFlags, uint32_t access)
{
    constexpr uint32_t kAccessMask = 0x7; // the same bits for fields and methods
    return (memberFlags & kAccessMask) == access;
}

ScriptRuntime::Ref<FieldInfo> FieldInfo::For(const ScriptRuntime::Field* field)
{
    if (field == nullptr)
        return nullptr;
    ScriptRuntime::Ref<FieldInfo> info = ScriptRuntime::New<FieldInfo>();
    info.Get()->m_RuntimeField = field;
    return info;
}

ScriptRuntime::Ref<String> FieldInfo::get_Name()
{
    return String::FromUtf8(m_RuntimeField->GetName());
}

ScriptRuntime::Ref<Type> FieldInfo::get_DeclaringType()
{
    return m_RuntimeField->GetParent()->GetSystemType();
}

ScriptRuntime::Ref<Type> FieldInfo::get_FieldType()
{
    return TypeObjectOf(m_RuntimeField->GetType());
}

bool FieldInfo::get_IsStatic()
{
    return m_RuntimeField->IsStatic();
}

bool FieldInfo::get_IsPublic()
{
    return HasAccess(m_RuntimeField->GetFlags(), ScriptRuntime::kFieldPublic);
}

bool FieldInfo::get_IsPrivate()
{
    return HasAccess(m_RuntimeField->GetFlags(), ScriptRuntime::kFieldPrivate);
}

void* FieldInfo::AddressFor(Object* target)
{
    const ScriptRuntime::Field* field = m_RuntimeField;
    if ((field->GetFlags() & ScriptRuntime::kFieldLiteral) != 0)
        ScriptRuntime::ThrowNotSupported("A constant field has no storage to read or write.");
    const ScriptRuntime::Class* fieldClass = field->GetType()->GetClass();
    if (fieldClass->IsValueType() && !fieldClass->IsBlittable())
        ScriptRuntime::ThrowNotSupported(std::string("The field's value type holds references: ") + fieldClass->GetFullName());
    if (field->IsStatic())
        return field->GetStaticAddress();
    if (target == nullptr)
        ScriptRuntime::ThrowReflection<TargetException>("Non-static field requires a target.");
    if (!target->GetClass()->IsSubclassOf(field->GetParent(), false))
        ScriptRuntime::ThrowArgument(std::string("Field ") + field->GetName() + " defined on type " +
                                     field->GetParent()->GetFullName() + " is not a field on the target object which is of type " +
                                     target->GetClass()->GetFullName() + ".");
    return reinterpret_cast<char*>(target) + field->GetOffset();
}

const void* FieldInfo::ValueAddressOn(Object* target)
{
    return AddressFor(target);
}

ScriptRuntime::Ref<Object> FieldInfo::GetValue(ScriptRuntime::Ref<Object> target)
{
    void* address = AddressFor(target.Get());
    ScriptRuntime::Class* fieldClass = m_RuntimeField->GetType()->GetClass();
    if (!fieldClass->IsValueType())
        return ScriptRuntime::Ref<Object>(*static_cast<Object**>(address));
    ScriptRuntime::BoxedValue* box = ScriptRuntime::BoxedValue::Create(fieldClass);
    if (box == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    ScriptRuntime::Ref<Object> boxed = ScriptRuntime::Ref<Object>::Adopt(box);
    std::memcpy(box->GetData(), address, static_cast<size_t>(fieldClass->GetValueSize()));
    return boxed;
}

void FieldInfo::SetValue(ScriptRuntime::Ref<Object> target, ScriptRuntime::Ref<Object> value)
{
    void* address = AddressFor(target.Get());
    ScriptRuntime::Class* fieldClass = m_RuntimeField->GetType()->GetClass();
    if (!fieldClass->IsValueType())
    {
        if (!value.IsNull() && !value.Get()->GetClass()->IsSubclassOf(fieldClass))
            ScriptRuntime::ThrowArgument(std::string("Object of type '") + value.Get()->GetClass()->GetFullName() +
                                         "' cannot be converted to type '" + fieldClass->GetFullName() + "'.");
        // A reference slot is one counted object pointer, whatever the declared class.
        *static_cast<ScriptRuntime::Ref<Object>*>(address) = value;
        return;
    }
    const size_t size = static_cast<size_t>(fieldClass->GetValueSize());
    if (value.IsNull())
    {
        std::memset(address, 0, size);
        return;
    }
    const ScriptRuntime::Class* valueClass = value.Get()->GetClass();
    const bool sameClass = valueClass == fieldClass;
    const bool underlying = fieldClass->IsEnum() && valueClass == fieldClass->GetEnumUnderlyingClass();
    if (!sameClass && !underlying)
        ScriptRuntime::ThrowArgument(std::string("Object of type '") + valueClass->GetFullName() +
                                     "' cannot be converted to type '" + fieldClass->GetFullName() + "'.");
    std::memcpy(address, ScriptRuntime::UnboxAddress(value.Get()), size);
}

bool FieldInfo::Equals(Object* other)
{
    const FieldInfo* info = ScriptRuntime::As<FieldInfo>(other).Get();
    return info != nullptr && info->m_RuntimeField == m_RuntimeField;
}

int32_t FieldInfo::GetHashCode()
{
    return HashOfRecord(m_RuntimeField);
}

ScriptRuntime::Ref<String> FieldInfo::ToString()
{
    return QualifiedName(m_RuntimeField->GetParent(), m_RuntimeField->GetName());
}

void FieldInfo::GetAttributeSources(bool, ScriptRuntime::RuntimeVector<int32_t>& sources)
{
    sources.push_back(m_RuntimeField->GetAttributeInfo());
}
} // namespace System::Reflection
