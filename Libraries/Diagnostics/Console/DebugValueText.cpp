/*
 * Converts between values and console texts. KindOf sorts a type into one of a few kinds; Parse,
 * DefaultText and the typed ToText switch on that kind, and kinds without a rule there fall to a
 * common ending. Values without a special rule are shown through OwnText. ShowsAlike compares a
 * new value with the one last shown, so a caller can keep its text instead of formatting again. No
 * state is kept between calls.
 */
#include "Libraries/Diagnostics/Console/DebugValueText.h"

#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/EnumValues.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <cstdint>
#include <cstring>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;

namespace
{
// The rows of the conversion table, first match wins; Enumeration for every enumeration type.
enum class ValueKind
{
    Int32,
    Single,
    Double,
    GameObject,
    Boolean,
    Text,
    Enumeration,
    Other
};

// Chooses the conversion rule for a type. The match is exact, so a class derived from a listed
// one, or another integer width, ends as Other.
ValueKind KindOf(const Ref<System::Type>& type)
{
    // Parse, DefaultText and the typed ToText all pass through here first, so a null type raises
    // ArgumentNullException before they use it.
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("type");
    if (type == TypeOf<int32_t>())
        return ValueKind::Int32;
    if (type == TypeOf<float>())
        return ValueKind::Single;
    if (type == TypeOf<double>())
        return ValueKind::Double;
    if (type == TypeOf<QuarnEngine::GameObject>())
        return ValueKind::GameObject;
    if (type == TypeOf<bool>())
        return ValueKind::Boolean;
    if (type == TypeOf<System::String>())
        return ValueKind::Text;
    // Enumerations are many types, so they are found by a test rather than by comparing with one
    // type.
    if (Ostrevan::ReflectionBridge::IsEnum(type))
        return ValueKind::Enumeration;
    return ValueKind::Other;
}

// The member of the least value, the values read as unsigned numbers of the enumeration's width; null
// for an enumeration without members.
const char* LeastMemberName(const Ref<System::Type>& type)
{
    const ScriptRuntime::Class* cls = type->GetRuntimeClass();
    const size_t size = static_cast<size_t>(cls->GetValueSize());
    const char* least = nullptr;
    uint64_t leastValue = 0;
    for (const ScriptRuntime::Field* field : cls->GetFields())
    {
        // Only literal fields are members; this passes over the instance field in which an
        // enumeration holds its value.
        if ((field->GetFlags() & ScriptRuntime::kFieldLiteral) == 0 || field->GetStaticAddress() == nullptr)
            continue;
        uint64_t value = 0;
        // Copies just the enumeration's width into a zeroed 64-bit integer, so the upper bytes
        // stay zero. In a one-byte enumeration -1 reads as 255 and therefore ranks after 0 and 1.
        std::memcpy(&value, field->GetStaticAddress(), size < sizeof(value) ? size : sizeof(value));
        // The strict comparison keeps the first field met when two members share the least value.
        if (least == nullptr || value < leastValue)
        {
            least = field->GetName();
            leastValue = value;
        }
    }
    return least;
}

// Whether a value of the class shows a text that follows from its bytes alone: the numbers, booleans,
// enumerations and the engine's vectors, quaternions and colours.
bool TextFollowsFromBytes(const ScriptRuntime::Class* cls)
{
    using ScriptRuntime::ClassOf;
    // Types added here must have no references and no outside state in their text, since
    // ShowsAlike compares raw bytes and would otherwise keep a stale text.
    return cls->IsEnum() || cls == ClassOf<int32_t>() || cls == ClassOf<float>() || cls == ClassOf<double>() ||
           cls == ClassOf<bool>() || cls == ClassOf<QuarnEngine::Vector2>() || cls == ClassOf<QuarnEngine::Vector3>() ||
           cls == ClassOf<QuarnEngine::Vector4>() || cls == ClassOf<QuarnEngine::Quaternion>() ||
           cls == ClassOf<QuarnEngine::Color>();
}

// The text a value shows as a placeholder without a format: numbers, booleans and enumeration names for
// boxes (whose ToString gives their class's name), ToString for the rest.
Ref<System::String> FormatOwnText(const Ref<System::Object>& value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The empty format asks for the plain form, so a single is not rounded to kFloatFormat's three
    // decimals.
    return System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(value.Get(), ""));
}
} // namespace

// Number and enumeration errors pass through to the caller; no fallback value is put in their
// place.
Ref<System::Object> DebugValueText::Parse(Ref<System::String> text, Ref<System::Type> type)
{
    using Ostrevan::InvariantFormat;
    switch (KindOf(type))
    {
    case ValueKind::Int32:
        return ScriptRuntime::Box(InvariantFormat::ParseInt(text));
    case ValueKind::Single:
        return ScriptRuntime::Box(InvariantFormat::ParseFloat(text));
    case ValueKind::Double:
        return ScriptRuntime::Box(InvariantFormat::ParseDouble(text));
    case ValueKind::GameObject:
        // Looked up by name at the time of the call, so the same text can give another object, or
        // null, later.
        return QuarnEngine::GameObject::Find(text);
    case ValueKind::Boolean:
        // Null text gives false instead of an error. Case is ignored but nothing is trimmed:
        // "TRUE" gives true, while "1", "yes" and "true " give false.
        return ScriptRuntime::Box(!text.IsNull() && text->ToLower()->ToUtf8() == kTrueText);
    case ValueKind::Enumeration:
        // The false argument keeps the comparison case-sensitive.
        return System::Enum::Parse(type, text, false);
    case ValueKind::Text:
    case ValueKind::Other:
        break;
    }
    // Text and unlisted types get the string itself back, even when type is something else, so the
    // result need not be an instance of type.
    return text;
}

Ref<System::String> DebugValueText::DefaultText(Ref<System::Type> type)
{
    switch (KindOf(type))
    {
    case ValueKind::Int32:
    case ValueKind::Single:
    case ValueKind::Double:
        return System::String::FromUtf8("0");
    case ValueKind::GameObject:
        return System::String::FromUtf8(kDefaultObjectName);
    case ValueKind::Text:
        return System::String::FromUtf8("");
    case ValueKind::Enumeration:
        // An enumeration without members has no first name: the generic rule's text.
        if (const char* name = LeastMemberName(type))
            return System::String::FromUtf8(name);
        // Leaves the switch to reach the type's name below.
        break;
    case ValueKind::Boolean:
    case ValueKind::Other:
        break;
    }
    // Booleans land here too: the starting text is the type's name, which Parse reads as false.
    return type->get_Name();
}

// Only GameObject and single have a format of their own here; type, not the value's class, picks
// the rule.
Ref<System::String> DebugValueText::ToText(Ref<System::Object> value, Ref<System::Type> type)
{
    switch (KindOf(type))
    {
    case ValueKind::GameObject:
        if (value.IsNull())
            ScriptRuntime::ThrowNullReference();
        return ScriptRuntime::Cast<QuarnEngine::GameObject>(value)->get_name();
    case ValueKind::Single:
        // Fixed to three decimals: 0.5 shows as "0.500", and 0.0004 as "0.000".
        return System::String::FromUtf8(
            ScriptRuntime::FormatSingleToUtf8(ScriptRuntime::Unbox<float>(value.Get()), kFloatFormat));
    default:
        break;
    }
    return OwnText(value);
}

bool DebugValueText::ShowsAlike(System::Object* value, System::Object* shown)
{
    // With either side null they match only when both are null, and the lines below may then read
    // both classes.
    if (value == nullptr || shown == nullptr)
        return value == shown;
    const ScriptRuntime::Class* cls = value->GetClass();
    // Strings are compared by content, before the byte test, because a String is not a box and has
    // no value bytes to unbox.
    if (cls == ScriptRuntime::ClassOf<System::String>())
        return cls == shown->GetClass() &&
               System::String::Equals(static_cast<System::String*>(value), static_cast<System::String*>(shown));
    // The class test must come first: UnboxAddress is meaningful only for a boxed value, and other
    // reference types stop here with false.
    return TextFollowsFromBytes(cls) && ShowsAlike(cls, ScriptRuntime::UnboxAddress(value), shown);
}

bool DebugValueText::ShowsAlike(const ScriptRuntime::Class* cls, const void* bytes, System::Object* shown)
{
    // Bytes, not value equality: 0 and -0 are equal singles with different texts.
    return shown != nullptr && shown->GetClass() == cls && TextFollowsFromBytes(cls) &&
           std::memcmp(bytes, ScriptRuntime::UnboxAddress(shown), static_cast<size_t>(cls->GetValueSize())) == 0;
}

bool DebugValueText::IsNoValue(Ref<System::Type> type)
{
    // Null is accepted here, unlike in KindOf, so an entry without a type simply has no value.
    return type.IsNull() || type->GetRuntimeClass() == ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::Void);
}

Ref<System::String> DebugValueText::OwnText(Ref<System::Object> value)
{
    return FormatOwnText(value);
}

Ref<System::String> DebugValueText::ToText(Ref<System::Object> value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Uses the class of the value itself, so a boxed single gets three decimals even where the
    // member is declared as a plain object.
    return ToText(value, value->GetType());
}
} // namespace OstrevanDiagnostics
