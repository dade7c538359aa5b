#include "StandIns/ScriptRuntime/EnumValues.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>
#include <string>

namespace System
{
namespace
{
// The member value names: by name when value is a string, else by its bytes; null when none.
ScriptRuntime::Field* FindMember(const ScriptRuntime::Ref<Type>& enumType, const ScriptRuntime::Ref<Object>& value)
{
    using namespace ScriptRuntime;
    if (enumType.IsNull())
        ThrowArgumentNull("enumType");
    if (value.IsNull())
        ThrowArgumentNull("value");
    Class* enumClass = enumType->GetRuntimeClass();
    if (enumClass == nullptr || !enumClass->IsEnum())
        ThrowArgument("Type provided must be an Enum.", "enumType");
    Class* valueClass = value->GetClass();
    const bool byName = valueClass == GetCorlibClass(CorlibClass::String);
    if (!byName && valueClass != enumClass && valueClass != enumClass->GetEnumUnderlyingClass())
        ThrowArgument("Object must be the same type as the enum or of its underlying type.", "value");
    const std::string name = byName ? static_cast<String*>(value.Get())->ToUtf8() : std::string();
    const int32_t size = enumClass->GetValueSize();
    for (Field* field : enumClass->GetFields())
    {
        if ((field->GetFlags() & kFieldLiteral) == 0 || field->GetStaticAddress() == nullptr)
            continue;
        if (byName ? name == field->GetName()
                   : std::memcmp(field->GetStaticAddress(), UnboxAddress(value.Get()), static_cast<size_t>(size)) == 0)
            return field;
    }
    return nullptr;
}
} // namespace

bool Enum::IsDefined(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value)
{
    return FindMember(enumType, value) != nullptr;
}

ScriptRuntime::Ref<String> Enum::GetName(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value)
{
    const ScriptRuntime::Field* member = FindMember(enumType, value);
    return member != nullptr ? String::FromUtf8(member->GetName()) : ScriptRuntime::Ref<String>();
}
} // namespace System
