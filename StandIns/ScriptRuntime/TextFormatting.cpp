/*
 * Turns script values into text, singly or through a composite format with numbered placeholders.
 * FormatValueToUtf8 tries the built-in classes first and falls back on the object's own ToString.
 * FormatComposite puts the arguments in slots and lets FormatSegments check the whole format
 * before anything is written. The engine's FormatTo then fills one placeholder at a time, calling
 * back through FormatScriptValueTo into FormatValueToUtf8. Format text refused here ends in a
 * FormatException.
 */
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/CompositeFormat.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Utf.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace TextFormattingCpp
{
using ScriptRuntime::Class;
using ScriptRuntime::CorlibClass;
using ScriptRuntime::GetCorlibClass;

// Being noreturn, it can end a path of a function that has to return a value, as in the default
// case of FormatFloating.
[[noreturn]] void ThrowFormat(const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<System::FormatException>(), message));
}

// The format letter and its precision ("F2" -> 'F', 2); -1 when no digits follow.
struct NumberFormat
{
    char code = 0;
    // A negative precision lets each format letter choose its own default: 2 for F, N and P, 6 for
    // E.
    int precision = -1;
    bool valid = true;
};

NumberFormat ParseNumberFormat(std::string_view format)
{
    NumberFormat parsed;
    // Empty text is valid and leaves code at 0, which the formatters take as a request for the
    // default form.
    if (format.empty())
        return parsed;
    parsed.code = format[0];
    if (format.size() > 1)
    {
        int precision = 0;
        const auto [end, error] = std::from_chars(format.data() + 1, format.data() + format.size(), precision);
        // The number must use up the rest of the text, so "F2x" is refused. The limit of 99 also
        // keeps the fixed buffers of the functions below large enough.
        parsed.valid = error == std::errc() && end == format.data() + format.size() && precision <= 99;
        parsed.precision = precision;
    }
    return parsed;
}

// Inserts "," every three digits of the integer part of a plain decimal text.
void GroupThousands(std::string& text)
{
    // The sign must not count as a digit, or "-123" would become "-,123".
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos)
        end = text.size();
    // Works from right to left, so an insertion never shifts a place still to be visited.
    // "1234567.89" first becomes "1234,567.89" and then "1,234,567.89".
    for (size_t place = end; place > start + 3; place -= 3)
        text.insert(place - 3, 1, ',');
}

// Fixed-point text rounded half away from zero on the value's exact decimal digits (as the class
// library rounds, where printf rounds half to even: 1.25 with one decimal is 1.3).
std::string FixedText(double value, int precision)
{
    // A finite double has at most 309 integer digits. With the point and up to 99 + 20 decimals
    // that makes 429 characters, which fits.
    char buffer[512];
    // Twenty digits more than asked for are printed, so the digit that decides the rounding is the
    // value's own and not one printf has rounded. 1.005 is stored slightly below its name and
    // gives 1.00 with two decimals. The sign is left out here and put back at the end.
    std::snprintf(buffer, sizeof(buffer), "%.*f", precision + 20, std::fabs(value));
    std::string digits(buffer);
    const size_t point = digits.find('.');
    // With no decimals the point is cut off as well: 2.5 keeps "2", and the digit 5 after the
    // point then rounds it to "3".
    std::string kept = digits.substr(0, point + (precision > 0 ? precision + 1 : 0));
    const char next = digits[point + 1 + precision];
    if (next >= '5')
    {
        // Carry through the kept digits, growing the integer part when it overflows.
        int i = static_cast<int>(kept.size()) - 1;
        // A 9 turns into 0 and passes the carry to the left; any other digit absorbs it. i falls
        // below zero only if every kept digit was a 9: 9.999 with two decimals goes from "9.99" to
        // "0.00" and then to "10.00".
        for (; i >= 0; --i)
        {
            if (kept[i] == '.')
                continue;
            if (kept[i] == '9')
                kept[i] = '0';
            else
            {
                ++kept[i];
                break;
            }
        }
        if (i < 0)
            kept.insert(0, 1, '1');
    }
    // -0.00 reads as 0.00 in the class library.
    const bool zero = kept.find_first_not_of("0.") == std::string::npos;
    // The test uses the rounded digits, not the value, so -0.001 with two decimals also loses its
    // sign.
    return value < 0 && !zero ? "-" + kept : kept;
}

// Scientific form with the exponent padded to width digits: 1.5E+003.
std::string ScientificText(double value, int precision, char letter, int width)
{
    char buffer[128];
    // printf writes at least two exponent digits, so 1500 with one decimal comes out as "1.5e+03".
    // The text is split at the 'e' to put in the wanted letter and pad the exponent, giving
    // "1.5E+003".
    std::snprintf(buffer, sizeof(buffer), "%.*e", precision, value);
    std::string text(buffer);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0' && static_cast<int>(digits.size()) > width)
        digits.erase(0, 1);
    while (static_cast<int>(digits.size()) < width)
        digits.insert(0, 1, '0');
    return mantissa + letter + sign + digits;
}

// The shortest text that reads back as the same value, laid out as the class library does.
template <class T> std::string ShortestText(T value, int scientificFrom)
{
    // NaN, the infinities and zero are settled first, because the code below expects digits with
    // an exponent. Negative zero keeps its sign here, unlike in FixedText.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same T. That is
    // why T stays a template parameter: 0.1f gives "0.1", whereas widened to double it would need
    // many more digits.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = text[0] == '-';
    // Collects the digits without sign or point. The value is then the first digit, a point and
    // the rest, times ten to the exponent.
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    std::string out = negative ? "-" : "";
    // The small end switches below 0.0001: that value is still written out, while 0.00001 becomes
    // "1E-05". The large end depends on the caller's limit; with 15, 1e15 becomes "1E+15".
    if (exponent >= scientificFrom || exponent < -4)
    {
        out += digits[0];
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        char exponentText[16];
        std::snprintf(exponentText, sizeof(exponentText), "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exponentText;
    }
    // 0.0015 has the digits "15" and exponent -3, so two zeros go between the point and the
    // digits.
    if (exponent < 0)
        return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    // 1500 has the digits "15" and four integer places, so two zeros are appended.
    if (digits.size() <= integerDigits)
        return out + digits + std::string(integerDigits - digits.size(), '0');
    // 123.45 has the digits "12345" and exponent 2, so the point goes after the third digit.
    return out + digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
}

template <class T> std::string FormatFloating(T value, std::string_view format, int shortestScientificFrom)
{
    const NumberFormat parsed = ParseNumberFormat(format);
    if (!parsed.valid)
        ThrowFormat("Format specifier was invalid.");
    // Must come before the switch: NaN and the infinities print without a decimal point, and
    // FixedText relies on finding one.
    if (!std::isfinite(value) && parsed.code != 0)
        return ShortestText(value, shortestScientificFrom);
    switch (parsed.code)
    {
    case 0:
    case 'R':
    case 'r':
        return ShortestText(value, shortestScientificFrom);
    case 'F':
    case 'f':
        return FixedText(value, parsed.precision < 0 ? 2 : parsed.precision);
    case 'N':
    case 'n':
    {
        std::string text = FixedText(value, parsed.precision < 0 ? 2 : parsed.precision);
        GroupThousands(text);
        return text;
    }
    case 'P':
    case 'p':
    {
        // Widened before multiplying, so a float is scaled in double precision. 0.1234 becomes
        // "12.34 %".
        std::string text = FixedText(static_cast<double>(value) * 100.0, parsed.precision < 0 ? 2 : parsed.precision);
        GroupThousands(text);
        return text + " %";
    }
    case 'E':
    case 'e':
        return ScientificText(value, parsed.precision < 0 ? 6 : parsed.precision, parsed.code, 3);
    case 'G':
    case 'g':
    {
        // G alone and G0 both mean the shortest form.
        if (parsed.precision <= 0)
            return ShortestText(value, shortestScientificFrom);
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "%.*G", parsed.precision, static_cast<double>(value));
        std::string text(buffer);
        // %G uses an exponent only for very large or small values, so there may be no 'E' to turn
        // into lower case for 'g'.
        const size_t e = text.find('E');
        if (e != std::string::npos && parsed.code == 'g')
            text[e] = 'e';
        return text;
    }
    default:
        ThrowFormat("Format specifier was invalid.");
    }
}

std::string FormatInt64(int64_t value, std::string_view format)
{
    const NumberFormat parsed = ParseNumberFormat(format);
    if (!parsed.valid)
        ThrowFormat("Format specifier was invalid.");
    core::string out(kMemTempAlloc);
    const core::string_ref reference(format.data(), format.size());
    if (parsed.code == 'N' || parsed.code == 'n')
    {
        std::string text = FixedText(static_cast<double>(value), parsed.precision < 0 ? 2 : parsed.precision);
        GroupThousands(text);
        return text;
    }
    if (value >= INT32_MIN && value <= INT32_MAX)
        FormatInt32To(out, reference, static_cast<int32_t>(value));
    else if (value >= 0 || parsed.code == 'X' || parsed.code == 'x')
        FormatUInt64To(out, reference, static_cast<uint64_t>(value));
    else
    {
        out += '-';
        // Subtracting as unsigned gives the magnitude even for INT64_MIN, whose negation does not
        // fit int64_t. The minus sign has already been written, so the digits 9223372036854775808
        // follow it.
        FormatUInt64To(out, reference, 0 - static_cast<uint64_t>(value));
    }
    return std::string(out.c_str(), out.size());
}

// Kept apart from FormatInt64 because a value with its top bit set would turn negative there:
// 18446744073709551615 would read as -1.
std::string FormatUInt64(uint64_t value, std::string_view format)
{
    const NumberFormat parsed = ParseNumberFormat(format);
    if (!parsed.valid)
        ThrowFormat("Format specifier was invalid.");
    if (parsed.code == 'N' || parsed.code == 'n')
    {
        std::string text = FixedText(static_cast<double>(value), parsed.precision < 0 ? 2 : parsed.precision);
        GroupThousands(text);
        return text;
    }
    core::string out(kMemTempAlloc);
    FormatUInt64To(out, core::string_ref(format.data(), format.size()), value);
    return std::string(out.c_str(), out.size());
}

// The integer inside a box of an integral class; false for other classes.
bool ReadInteger(Class* cls, const void* data, int64_t& signedValue, uint64_t& unsignedValue, bool& isSigned)
{
    // isSigned tells which of the two outputs was written. The other one keeps the caller's value,
    // and after a false result neither may be used. Classes are compared exactly, so enums,
    // booleans and characters are refused.
    isSigned = true;
    if (cls == GetCorlibClass(CorlibClass::SByte))
        signedValue = *static_cast<const int8_t*>(data);
    else if (cls == GetCorlibClass(CorlibClass::Int16))
        signedValue = *static_cast<const int16_t*>(data);
    else if (cls == GetCorlibClass(CorlibClass::Int32))
        signedValue = *static_cast<const int32_t*>(data);
    else if (cls == GetCorlibClass(CorlibClass::Int64))
        signedValue = *static_cast<const int64_t*>(data);
    else
    {
        isSigned = false;
        if (cls == GetCorlibClass(CorlibClass::Byte))
            unsignedValue = *static_cast<const uint8_t*>(data);
        else if (cls == GetCorlibClass(CorlibClass::UInt16))
            unsignedValue = *static_cast<const uint16_t*>(data);
        else if (cls == GetCorlibClass(CorlibClass::UInt32))
            unsignedValue = *static_cast<const uint32_t*>(data);
        else if (cls == GetCorlibClass(CorlibClass::UInt64))
            unsignedValue = *static_cast<const uint64_t*>(data);
        else
            return false;
    }
    return true;
}

std::string EnumText(Class* cls, const void* data, std::string_view format)
{
    // ReadInteger does not recognise the enum's own class, so the data is read as the underlying
    // integer. If that fails, the class name serves as the text.
    Class* underlying = cls->GetEnumUnderlyingClass();
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    bool isSigned = true;
    if (underlying == nullptr || !ReadInteger(underlying, data, signedValue, unsignedValue, isSigned))
        return cls->GetFullName();
    if (format.empty() || format == "G" || format == "g")
    {
        const int32_t size = underlying->GetValueSize();
        for (ScriptRuntime::Field* field : cls->GetFields())
        {
            // An enum's members are static fields, so instance fields are skipped. The bytes are
            // compared over the width of the underlying integer, and where several members share a
            // value the first in field order gives the name.
            if (field->IsStatic() && field->GetStaticAddress() != nullptr &&
                std::memcmp(field->GetStaticAddress(), data, static_cast<size_t>(size)) == 0)
                return field->GetName();
        }
        // No member has this value, so it is written as a plain number: 5 without a member becomes
        // "5". The format is cleared so that the integer formatter uses its default form.
        format = {};
    }
    return isSigned ? FormatInt64(signedValue, format) : FormatUInt64(unsignedValue, format);
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units, so three per unit is always enough. The resize below cuts the text to the length
    // really written.
    std::string out(text.size() * 3, '\0');
    out.resize(ScriptRuntime::EncodeUtf16ToUtf8(text.data(), text.size(), out.data()));
    return out;
}

// FormatTo's value formatter: the value is a System::Object* slot.
void FormatScriptValueTo(core::string& output, core::string_ref format, const void* value)
{
    System::Object* object = *static_cast<System::Object* const*>(value);
    const std::string text = ScriptRuntime::FormatValueToUtf8(object, std::string_view(format.data(), format.size()));
    output.append(text.data(), text.size());
}

// Parses the format as the class library does (a bad placeholder raises before anything is written)
// and hands each placeholder alone to the engine's composite formatter, which fills it and applies
// the alignment; literal text, with "{{" and "}}" read as one brace, is appended as it is.
void FormatSegments(std::u16string_view format, int32_t argumentCount, core::string& output,
                    const FormatArgList& arguments)
{
    // Positions count UTF-16 units of the format. A placeholder's range includes both of its
    // braces.
    struct Segment
    {
        size_t start;
        size_t length;
        bool placeholder;
    };
    std::vector<Segment> segments;
    const size_t size = format.size();
    size_t literalStart = 0;
    auto flushLiteral = [&](size_t end) {
        // Empty runs are dropped, so adjacent placeholders leave no empty segment between them.
        if (end > literalStart)
            segments.push_back(Segment{literalStart, end - literalStart, false});
    };
    for (size_t i = 0; i < size; ++i)
    {
        const char16_t c = format[i];
        if (c == u'}')
        {
            if (i + 1 < size && format[i + 1] == u'}')
            {
                flushLiteral(i + 1); // keeps one brace
                // The next literal starts after the second brace: "a}}b" gives the segments "a}"
                // and "b", which join to "a}b".
                literalStart = i + 2;
                ++i;
                continue;
            }
            ThrowFormat("Input string was not in a correct format: a '}' without its '{'.");
        }
        if (c != u'{')
            continue;
        if (i + 1 < size && format[i + 1] == u'{')
        {
            flushLiteral(i + 1);
            literalStart = i + 2;
            ++i;
            continue;
        }
        size_t p = i + 1;
        int64_t index = 0;
        const size_t digitsStart = p;
        // The limit keeps index from overflowing on a long run of digits. Digits left over are
        // then met by the check for the closing brace, which raises.
        while (p < size && format[p] >= u'0' && format[p] <= u'9' && index < 1000000)
            index = index * 10 + (format[p++] - u'0');
        if (p == digitsStart)
            ThrowFormat("Input string was not in a correct format: a placeholder needs an index.");
        if (p < size && format[p] == u',')
        {
            ++p;
            if (p < size && format[p] == u'-')
                ++p;
            // Only the shape of the alignment is checked here; its value stays in the text for
            // FormatTo to read.
            const size_t alignStart = p;
            while (p < size && format[p] >= u'0' && format[p] <= u'9')
                ++p;
            if (p == alignStart)
                ThrowFormat("Input string was not in a correct format: a bad alignment.");
        }
        if (p < size && format[p] == u':')
        {
            ++p;
            while (p < size && format[p] != u'}')
            {
                if (format[p] == u'{')
                    ThrowFormat("Input string was not in a correct format: a '{' inside a placeholder.");
                ++p;
            }
        }
        // Catches text that ends too early, such as "{0", and stray characters after the index,
        // such as "{0 }".
        if (p >= size || format[p] != u'}')
            ThrowFormat("Input string was not in a correct format: an unclosed placeholder.");
        // Only the upper bound needs a check, since the index was built from digits and cannot be
        // negative.
        if (index >= argumentCount)
            ThrowFormat("Index (zero based) must be greater than or equal to zero and less than the size of the "
                        "argument list.");
        // The literal before the placeholder has to be stored first, because the segments are
        // written in the order they were added.
        flushLiteral(i);
        segments.push_back(Segment{i, p + 1 - i, true});
        literalStart = p + 1;
        // Leaves i on the closing brace, and the loop's increment steps past it. Otherwise that
        // brace would be taken for one without its '{'.
        i = p;
    }
    flushLiteral(size);

    for (const Segment& segment : segments)
    {
        const std::string text = Utf16ToUtf8(format.substr(segment.start, segment.length));
        // The placeholder keeps its original index, as in "{1,5:F2}", so the full argument list is
        // passed each time.
        if (segment.placeholder)
            FormatTo(output, core::string_ref(text.data(), text.size()), arguments);
        else
            output.append(text.data(), text.size());
    }
}
} // namespace TextFormattingCpp

namespace ScriptRuntime
{
// Returns false when it has no form of its own for the class, which tells the caller to use the
// object's ToString. A null value counts as handled and gives empty text.
bool FormatPlainValueToUtf8(System::Object* value, std::string_view format, std::string& text)
{
    using namespace TextFormattingCpp;
    if (value == nullptr)
    {
        text.clear();
        return true;
    }
    Class* cls = value->GetClass();
    if (cls == GetCorlibClass(CorlibClass::String))
    {
        text = static_cast<System::String*>(value)->ToUtf8();
        return true;
    }
    // Other reference types leave here, before UnboxAddress, which is meant for boxed values.
    if (cls == nullptr || !cls->IsValueType())
        return false;
    const void* data = UnboxAddress(value);
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    bool isSigned = true;
    // The order of the tests does not mix up classes, since ReadInteger accepts only the integer
    // classes themselves. Booleans and characters ignore the format.
    if (cls->IsEnum())
        text = EnumText(cls, data, format);
    else if (ReadInteger(cls, data, signedValue, unsignedValue, isSigned))
        text = isSigned ? FormatInt64(signedValue, format) : FormatUInt64(unsignedValue, format);
    else if (cls == GetCorlibClass(CorlibClass::Single))
        text = FormatSingleToUtf8(*static_cast<const float*>(data), format);
    else if (cls == GetCorlibClass(CorlibClass::Double))
        text = FormatDoubleToUtf8(*static_cast<const double*>(data), format);
    else if (cls == GetCorlibClass(CorlibClass::Boolean))
        text = *static_cast<const bool*>(data) ? "True" : "False";
    else if (cls == GetCorlibClass(CorlibClass::Char))
        text = Utf16ToUtf8(std::u16string_view(static_cast<const char16_t*>(data), 1));
    else
        return false;
    return true;
}

std::string FormatValueToUtf8(System::Object* value, std::string_view format)
{
    std::string text;
    if (FormatPlainValueToUtf8(value, format, text))
        return text;
    // value cannot be null at this point, because the plain formatter has already answered for
    // null. A ToString that returns null gives empty text.
    Ref<System::String> own = value->ToString();
    return own ? own->ToUtf8() : std::string();
}

std::string FormatDoubleToUtf8(double value, std::string_view format)
{
    // From exponent 15 on, the shortest form of a double is scientific; FormatSingleToUtf8 passes
    // 7 for a float.
    return TextFormattingCpp::FormatFloating(value, format, 15);
}

std::string FormatSingleToUtf8(float value, std::string_view format)
{
    return TextFormattingCpp::FormatFloating(value, format, 7);
}

Ref<System::String> FormatComposite(const System::String* format, const System::Array<System::Object>* arguments)
{
    using namespace TextFormattingCpp;
    if (format == nullptr)
        ThrowArgumentNull("format");
    if (arguments == nullptr)
        ThrowArgumentNull("args");
    const int32_t count = arguments->Length();

    // All three vectors get their full size here because values will hold addresses inside slots:
    // growing slots later would leave those pointers dangling. They must also outlive the
    // FormatSegments call, which reads through them.
    std::vector<FormatValueFunction> formatters(static_cast<size_t>(count), &FormatScriptValueTo);
    std::vector<System::Object*> slots(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        slots[static_cast<size_t>(i)] = (*arguments)[i].Get();
        // Passes the slot's address rather than the object, since FormatScriptValueTo dereferences
        // once to reach the object. A null argument is therefore a valid slot holding null and
        // prints as empty text.
        values[static_cast<size_t>(i)] = &slots[static_cast<size_t>(i)];
    }
    const FormatArgDescriptor descriptor{count, 0, formatters.data()};
    core::string output(kMemTempAlloc);
    FormatSegments(format->View(), count, output, FormatArgList{&descriptor, values.data()});
    return System::String::FromUtf8(std::string_view(output.c_str(), output.size()));
}
} // namespace ScriptRuntime
