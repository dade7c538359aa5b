#pragma once
// System.Enum's reflection over an enumeration's values: whether a value is one of the members the
// enumeration defines. The members are the enumeration's literal static fields in the metadata.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/SystemType.h"

namespace System
{
class Enum final
{
public:
    Enum() = delete;

    // Enum.IsDefined: value is a boxed member of enumType or of its underlying integer type, or a
    // member's name. A null argument raises ArgumentNullException; a type that is no enumeration, or
    // a value of another type, ArgumentException.
    static bool IsDefined(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value);
    // Enum.GetName: the name of the member value is (boxed as the enumeration or its underlying type),
    // null when none is; the arguments are refused as IsDefined refuses them.
    static ScriptRuntime::Ref<String> GetName(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value);
};
} // namespace System
