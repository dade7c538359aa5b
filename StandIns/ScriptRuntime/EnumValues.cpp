/*
 * Enum text and values are matched against the fields of the runtime class, whose literal static
 * fields are the members. IsDefined and GetName share one lookup that takes a name or a boxed
 * value. Parse has its own route: it builds a 64-bit pattern from a number or from a
 * comma-separated list of names, then copies the low bytes into a new box. Both routes take the
 * first matching field in GetFields order, so that order decides between members that match
 * equally.
 */
#include "StandIns/ScriptRuntime/EnumValues.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/String.h"
#include "Runtime/Utilities/WordCompare.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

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
    // A boxed value must be of the enum or its underlying type, which also ensures that it holds
    // as many bytes as the comparison below reads. A boxed long tested against an int enum raises.
    if (!byName && valueClass != enumClass && valueClass != enumClass->GetEnumUnderlyingClass())
        ThrowArgument("Object must be the same type as the enum or of its underlying type.", "value");
    const std::string name = byName ? static_cast<String*>(value.Get())->ToUtf8() : std::string();
    const int32_t size = enumClass->GetValueSize();
    for (Field* field : enumClass->GetFields())
    {
        // An enum class also has an instance field that stores its value. It is not a literal, so
        // it is passed over, as is a field with no address to read from.
        if ((field->GetFlags() & kFieldLiteral) == 0 || field->GetStaticAddress() == nullptr)
            continue;
        // Names are compared exactly, with no trimming and no case folding. Values are compared as
        // raw bytes, so signedness does not matter. Of two members with equal values, the earlier
        // field is returned.
        if (byName ? name == field->GetName()
                   : std::memcmp(field->GetStaticAddress(), UnboxAddress(value.Get()), static_cast<size_t>(size)) == 0)
            return field;
    }
    // Combined flags are not taken apart: with members 1 and 2, the value 3 finds nothing unless a
    // member equals 3.
    return nullptr;
}
bool IsBlank(char unit)
{
    // These are all ASCII bytes, so trimming UTF-8 text cannot cut into a multi-byte character.
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\v' || unit == '\f';
}

// The result points into the caller's text, which must outlive it. Text made up of blanks gives an
// empty view.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b, bool ignoreCase)
{
    // Equal length is required first, so comparing a.size() characters covers both names whole;
    // otherwise "Red" would match the start of "Redder". It also keeps the read within both views.
    return a.size() == b.size() && (ignoreCase ? StrNICmp(a.data(), b.data(), a.size()) == 0 : a == b);
}

// How to read and limit a member's value: its width in bytes and whether its top bit is a sign.
struct UnderlyingRange
{
    bool isSigned = true;
    int32_t size = 4;
};

UnderlyingRange RangeOf(const ScriptRuntime::Class* underlying, int32_t size)
{
    using ScriptRuntime::CorlibClass;
    using ScriptRuntime::GetCorlibClass;
    // Any class other than these four is treated as signed.
    const bool isUnsigned = underlying == GetCorlibClass(CorlibClass::Byte) ||
                            underlying == GetCorlibClass(CorlibClass::UInt16) ||
                            underlying == GetCorlibClass(CorlibClass::UInt32) ||
                            underlying == GetCorlibClass(CorlibClass::UInt64);
    return {!isUnsigned, size};
}

// The member's value widened to 64 bits as the underlying type reads it.
uint64_t ReadValue(const void* address, UnderlyingRange range)
{
    // Signed values are sign-extended and unsigned ones zero-extended: the byte 0xFF becomes 64
    // one bits as a signed value, but 255 as an unsigned one. Eight-byte values fill the result
    // already, so they need no distinction.
    switch (range.size)
    {
    case 1: return range.isSigned ? static_cast<uint64_t>(*static_cast<const int8_t*>(address)) : *static_cast<const uint8_t*>(address);
    case 2: return range.isSigned ? static_cast<uint64_t>(*static_cast<const int16_t*>(address)) : *static_cast<const uint16_t*>(address);
    case 4: return range.isSigned ? static_cast<uint64_t>(*static_cast<const int32_t*>(address)) : *static_cast<const uint32_t*>(address);
    default: return *static_cast<const uint64_t*>(address);
    }
}

// A decimal number with an optional sign, checked against the underlying type's range.
bool ParseNumber(std::string_view text, UnderlyingRange range, uint64_t& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // A sign with no digits is no number. The caller reports false as a value not found, while a
    // number out of range raises OverflowException from here.
    if (text.empty())
        return false;
    // Checking after each digit keeps the magnitude at or below 2^64 before the next
    // multiplication, so 128 bits cannot overflow however long the text is. This bound is coarse;
    // the exact limits are applied after the loop.
    unsigned __int128 magnitude = 0;
    for (const char digit : text)
    {
        if (digit < '0' || digit > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
        if (magnitude > (static_cast<unsigned __int128>(1) << 64))
            ScriptRuntime::Raise(ScriptRuntime::New<System::OverflowException>(
                String::FromUtf8("Value was either too large or too small for the enumeration's underlying type.")));
    }
    const int bits = range.size * 8;
    const __int128 signedValue = negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    // One byte gives -128 to 127 when signed and 0 to 255 when unsigned, so "200" fails for the
    // first and "-1" for the second. The shifts are done in 128 bits because an eight-byte
    // unsigned type needs 1 << 64.
    const __int128 low = range.isSigned ? -(static_cast<__int128>(1) << (bits - 1)) : 0;
    const __int128 high = range.isSigned ? (static_cast<__int128>(1) << (bits - 1)) - 1 : (static_cast<__int128>(1) << bits) - 1;
    if (signedValue < low || signedValue > high)
        ScriptRuntime::Raise(ScriptRuntime::New<System::OverflowException>(
            String::FromUtf8("Value was either too large or too small for the enumeration's underlying type.")));
    // Negative numbers become their two's complement pattern, so the low bytes are right for each
    // width.
    value = static_cast<uint64_t>(signedValue);
    return true;
}
} // namespace

ScriptRuntime::Ref<Object> Enum::Parse(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<String> value, bool ignoreCase)
{
    using namespace ScriptRuntime;
    if (enumType.IsNull())
        ThrowArgumentNull("enumType");
    if (value.IsNull())
        ThrowArgumentNull("value");
    Class* enumClass = enumType->GetRuntimeClass();
    if (enumClass == nullptr || !enumClass->IsEnum())
        ThrowArgument("Type provided must be an Enum.", "enumType");
    // The views used below point into this string, so it must live until parsing ends. Error
    // messages quote it untrimmed.
    const std::string utf8 = value->ToUtf8();
    const std::string_view whole = Trimmed(utf8);
    if (whole.empty())
        ThrowArgument("Must specify valid information for parsing in the string.", "value");
    const UnderlyingRange range = RangeOf(enumClass->GetEnumUnderlyingClass(), enumClass->GetValueSize());
    uint64_t result = 0;
    // The first character alone picks the form, as a member name does not start with a digit or a
    // sign. A number is checked for range but not against the members, so "5" is accepted even if
    // no member has that value.
    const char first = whole.front();
    if ((first >= '0' && first <= '9') || first == '-' || first == '+')
    {
        if (!ParseNumber(whole, range, result))
            ThrowArgument("Requested value '" + utf8 + "' was not found.");
    }
    else
    {
        std::string_view rest = whole;
        while (true)
        {
            const size_t comma = rest.find(',');
            // Without a comma, substr takes all that is left. Blanks around each name are dropped,
            // but an empty piece, as after the comma in "Read,", matches no member and raises.
            const std::string_view name = Trimmed(rest.substr(0, comma));
            const Field* member = nullptr;
            for (const Field* field : enumClass->GetFields())
                if ((field->GetFlags() & kFieldLiteral) != 0 && field->GetStaticAddress() != nullptr &&
                    SameName(name, field->GetName(), ignoreCase))
                {
                    // With ignoreCase, members that differ just in case all match, and the first
                    // one is taken.
                    member = field;
                    break;
                }
            if (member == nullptr)
                ThrowArgument("Requested value '" + utf8 + "' was not found.");
            // Names are combined as bits: "Read, Write" with the values 1 and 2 gives 3.
            result |= ReadValue(member->GetStaticAddress(), range);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    BoxedValue* box = BoxedValue::Create(enumClass);
    if (box == nullptr)
        Detail::ThrowOutOfMemory();
    Ref<Object> boxed = Ref<Object>::Adopt(box);
    // The size is that of the enum's value, so -1 in a one-byte enum stores the single byte 0xFF.
    std::memcpy(box->GetData(), &result, static_cast<size_t>(range.size)); // little-endian: the low bytes
    return boxed;
}

bool Enum::IsDefined(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value)
{
    // Bad arguments raise inside FindMember rather than giving false.
    return FindMember(enumType, value) != nullptr;
}

ScriptRuntime::Ref<String> Enum::GetName(ScriptRuntime::Ref<Type> enumType, ScriptRuntime::Ref<Object> value)
{
    const ScriptRuntime::Field* member = FindMember(enumType, value);
    // No match returns a null reference, not an empty string.
    return member != nullptr ? String::FromUtf8(member->GetName()) : ScriptRuntime::Ref<String>();
}
} // namespace System
