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
    // Enum.Parse: value boxed as enumType from a member name, several names separated by commas (their
    // values or-ed), or a decimal number, with white space around each; names compare without ASCII
    // case when ignoreCase is true. A null argument raises ArgumentNullException; a type that is no
    // enumeration, a text that is empty or names no member, ArgumentException; a number outside the
    // underlying type, OverflowException.
    static ScriptRuntime::Ref<Object> Parse(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<String> value,
                                            bool ignoreCase);
};
} // namespace System
