/*
 * Expands text with placeholders such as "{0,8:X4}" into a string. FormatTo copies literal runs
 * and hands each placeholder to FillPlaceholder, which parses it, finds the argument by number or
 * name, calls that argument's formatter and pads the result to the alignment. The integer
 * formatters meet in FormatInteger, which takes sign and magnitude separately. Output is only
 * appended to, apart from spaces inserted before a right-aligned value, so text already in the
 * string stays in front. Malformed placeholders come out as literal text and no error is reported.
 */
#include "Runtime/Utilities/CompositeFormat.h"

#include <cstring>

namespace CompositeFormatCpp
{
// Caps that keep a hostile format from asking for gigabytes of padding; far above any real use.
constexpr int kMaxPrecision = 99;
// An alignment above this rejects the placeholder, whereas a precision above its cap is cut down
// to the cap.
constexpr int kMaxAlignment = 99999;

// Digits enough for any magnitude of the kind: 2147483648 has 10 and 18446744073709551615 has 20.
// With these defaults the general format stays in plain decimal.
constexpr int kGeneralPrecision32 = 10;
constexpr int kGeneralPrecision64 = 20;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the decimal digits at text[position...] (saturating at limit + 1); false without a digit.
bool ReadNumber(core::string_ref text, size_t& position, int limit, int& value)
{
    const size_t start = position;
    int64_t number = 0;
    while (position < text.size() && IsDigit(text[position]))
    {
        // Growth stops once the limit is passed, so long digit runs can't overflow, yet position
        // still moves past them all. With limit 99, "12345" goes 1, 12, 123, then stays, and value
        // becomes 100.
        if (number <= limit)
            number = number * 10 + (text[position] - '0');
        ++position;
    }
    value = number > limit ? limit + 1 : static_cast<int>(number);
    return position != start;
}

// Decimal digits of value, most significant first, into buffer (20 bytes suffice); returns count.
int DecimalDigits(uint64_t value, char* buffer)
{
    // Produced least significant first, then reversed.
    int count = 0;
    // The body runs before the test so that zero yields one digit.
    do
    {
        buffer[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count / 2; ++i)
    {
        const char c = buffer[i];
        buffer[i] = buffer[count - 1 - i];
        buffer[count - 1 - i] = c;
    }
    return count;
}

void AppendDecimal(core::string& output, uint64_t magnitude, int minimumDigits)
{
    char digits[20];
    const int count = DecimalDigits(magnitude, digits);
    // Pads with leading zeros and never cuts: 42 with a minimum of 5 gives 00042, and with a
    // minimum of 1 still 42.
    if (minimumDigits > count)
        output.append(static_cast<size_t>(minimumDigits - count), '0');
    output.append(digits, static_cast<size_t>(count));
}

// Whole bytes, two digits each, so the digit count is always even before padding.
void AppendHexadecimal(core::string& output, uint64_t value, int minimumDigits, bool upperCase)
{
    const char* alphabet = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    int count = 0;
    do
    {
        // Each byte is stored low digit first and the buffer is emitted backwards. 0x1A3 stores 3,
        // A, 1, 0 and prints 01A3, so a minimum of 3 adds nothing.
        const unsigned byte = static_cast<unsigned>(value & 0xFF);
        digits[count++] = alphabet[byte & 0xF];
        digits[count++] = alphabet[byte >> 4];
        value >>= 8;
    } while (value != 0);
    if (minimumDigits > count)
        output.append(static_cast<size_t>(minimumDigits - count), '0');
    while (count > 0)
        output.push_back(digits[--count]);
}

// d1.d2...dp E+xxx, rounded half up at the last kept digit.
void AppendScientific(core::string& output, uint64_t magnitude, int precision, char exponentLetter, int exponentWidth)
{
    char digits[24];
    int count = DecimalDigits(magnitude, digits);
    // One digit stands before the point, so the exponent is the digit count less one.
    int exponent = count - 1;
    // Rounds only when digits are dropped, looking at the first dropped one. With precision 2,
    // 12345 keeps 123 and sees 4, giving 1.23E+004, while 12350 sees 5 and gives 1.24E+004.
    if (precision + 1 < count)
    {
        const bool roundUp = digits[precision + 1] >= '5';
        count = precision + 1;
        if (roundUp)
        {
            int i = count - 1;
            // Carries leftwards through nines; i ends at -1 when all the kept digits were nines.
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0)
            {
                ++digits[i];
            }
            else
            {
                // All nines carried out: 9.99 becomes 1.00 with the next exponent.
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    output.push_back(digits[0]);
    if (precision > 0)
    {
        output.push_back('.');
        output.append(digits + 1, static_cast<size_t>(count - 1));
        // Missing decimals are filled with zeros: 5 with precision 2 gives 5.00E+000.
        if (precision > count - 1)
            output.append(static_cast<size_t>(precision - (count - 1)), '0');
    }
    output.push_back(exponentLetter);
    output.push_back('+');
    AppendDecimal(output, static_cast<uint64_t>(exponent), exponentWidth);
}

bool ExceedsPowerOfTen(uint64_t value, int power)
{
    // 10^20 and above exceed every 64-bit value.
    uint64_t limit = 1;
    for (int i = 0; i < power; ++i)
    {
        // Tested before multiplying so that limit can't wrap. At power 20, limit reaches 10^19 and
        // the next step returns false.
        if (limit > UINT64_MAX / 10)
            return false;
        limit *= 10;
    }
    // Strictly greater, so the power itself stays plain: under "G3", 1000 prints as 1000 but 1001
    // as 1.001E+03.
    return value > limit;
}

// The numeric formatter shared by both integer kinds. raw32: the 32-bit two's complement of a
// signed argument, which hexadecimal prints for negative values.
void FormatInteger(core::string& output, core::string_ref format, bool negative, uint64_t magnitude, bool is32Bit,
                   uint32_t raw32)
{
    if (format.empty())
    {
        if (negative)
            output.push_back('-');
        AppendDecimal(output, magnitude, 0);
        return;
    }

    const char code = format[0];
    int precision = -1; // the code's default
    // The precision is the number right after the letter. "D" alone, or a letter followed by
    // something other than a digit, leaves -1 so that each code applies its own default; text
    // after the number is ignored.
    if (format.size() >= 2)
    {
        size_t position = 1;
        int value = 0;
        if (ReadNumber(format, position, kMaxPrecision, value))
            precision = value > kMaxPrecision ? kMaxPrecision : value;
    }

    switch (code)
    {
    case 'D':
    case 'd':
        // The sign goes out before the padded digits and isn't counted in the precision: -42 with
        // "D5" gives -00042.
        if (negative)
            output.push_back('-');
        AppendDecimal(output, magnitude, precision < 0 ? 0 : precision);
        return;
    case 'F':
    case 'f':
        if (negative)
            output.push_back('-');
        AppendDecimal(output, magnitude, 0);
        if (precision < 0)
            precision = 2;
        // The argument is an integer, so the decimals are all zeros: 7 gives 7.00 with "F", and
        // just 7 with "F0", without a point.
        if (precision >= 1)
        {
            output.push_back('.');
            output.append(static_cast<size_t>(precision), '0');
        }
        return;
    case 'E':
    case 'e':
        if (negative)
            output.push_back('-');
        AppendScientific(output, magnitude, precision < 0 ? 6 : precision, code, 3);
        return;
    case 'X':
    case 'x':
        // Negative values print their 32-bit pattern without a sign: -1 with "x" gives ffffffff.
        AppendHexadecimal(output, negative ? raw32 : magnitude, precision < 0 ? 0 : precision, code == 'X');
        return;
    default:
        break;
    }

    // The general format, "G" and every other code.
    if (precision < 0)
        precision = is32Bit ? kGeneralPrecision32 : kGeneralPrecision64;
    if (negative)
        output.push_back('-');
    // Only "G" itself gives a capital exponent letter; "g" and unrecognised codes give a small
    // one. The exponent has at least two digits here, against three for "E".
    if (ExceedsPowerOfTen(magnitude, precision))
        AppendScientific(output, magnitude, precision, code == 'G' ? 'E' : 'e', 2);
    else
        AppendDecimal(output, magnitude, 0);
}

// The parts of one placeholder. Both string_refs point into the text that was parsed, which must
// outlive them. A positive alignment pads on the left, a negative one on the right, and 0 adds no
// padding.
struct Placeholder
{
    core::string_ref index;
    int alignment = 0;
    core::string_ref format;
};

// Splits "index[,alignment][:format]"; false when the alignment is not a number.
bool ParsePlaceholder(core::string_ref content, Placeholder& placeholder)
{
    // "0,-8:X4" splits into index "0", alignment -8 and format "X4". Spaces are skipped only
    // around the alignment, so those beside the index remain part of it.
    size_t indexEnd = 0;
    while (indexEnd < content.size() && content[indexEnd] != ',' && content[indexEnd] != ':')
        ++indexEnd;
    placeholder.index = core::string_ref(content.data(), indexEnd);
    size_t position = indexEnd;
    if (position < content.size() && content[position] == ',')
    {
        ++position;
        while (position < content.size() && content[position] == ' ')
            ++position;
        const bool leftAligned = position < content.size() && content[position] == '-';
        if (leftAligned)
            ++position;
        int width = 0;
        // ReadNumber saturates at kMaxAlignment + 1, which is why the second test catches any
        // longer number.
        if (!ReadNumber(content, position, kMaxAlignment, width) || width > kMaxAlignment)
            return false;
        while (position < content.size() && content[position] == ' ')
            ++position;
        if (position < content.size() && content[position] != ':')
            return false;
        placeholder.alignment = leftAligned ? -width : width;
    }
    // Whatever remains starts with ':', as the checks above let nothing else through; the + 1
    // steps over it. "0:" leaves the format empty.
    if (position < content.size())
        placeholder.format = core::string_ref(content.data() + position + 1, content.size() - position - 1);
    return true;
}

// The argument a placeholder's index part names, or -1.
int FindArgument(core::string_ref index, const FormatArgList& arguments)
{
    const FormatArgDescriptor& descriptor = *arguments.descriptor;
    if (index.empty())
        return -1;
    if (IsDigit(index[0]))
    {
        size_t position = 0;
        int value = 0;
        // With count as the limit, a huge index saturates at count + 1 and fails the range test
        // below. The result needs no check because the first character is known to be a digit.
        ReadNumber(index, position, descriptor.count, value);
        // Trailing text after the number ("{1x}") is no index.
        if (position != index.size() || value >= descriptor.count)
            return -1;
        return value;
    }
    // namedMask is tested one bit per argument, so only the first 32 can be found by name. The
    // first match wins.
    for (int i = 0; i < descriptor.count && i < 32; ++i)
    {
        if ((descriptor.namedMask & (1u << i)) == 0)
            continue;
        // For an argument whose bit is set, the value pointer is read as the address of a C string
        // pointer, so the bit must only be set where that holds.
        const char* name = *static_cast<const char* const*>(arguments.values[i]);
        if (name != nullptr && core::string_ref(name) == index)
            return i;
    }
    return -1;
}

// Appends the placeholder's content with doubled braces taken as single ones.
void AppendUnescaped(core::string& output, core::string_ref raw)
{
    for (size_t i = 0; i < raw.size(); ++i)
    {
        output.push_back(raw[i]);
        // The first brace of a pair has just been copied; its twin is stepped over. A single brace
        // is kept.
        if ((raw[i] == '{' || raw[i] == '}') && i + 1 < raw.size() && raw[i + 1] == raw[i])
            ++i;
    }
}

void FillPlaceholder(core::string& output, core::string_ref raw, const FormatArgList& arguments)
{
    // Content with doubled braces collapsed; braces are rare, so the copy is made only for them.
    core::string unescaped(kMemTempAlloc);
    core::string_ref content = raw;
    if (memchr(raw.data(), '{', raw.size()) != nullptr || memchr(raw.data(), '}', raw.size()) != nullptr)
    {
        AppendUnescaped(unescaped, raw);
        // From here content, and the placeholder parsed from it, point into unescaped, which
        // therefore has to live until the formatter has run.
        content = unescaped;
    }

    Placeholder placeholder;
    // A failed parse and an unknown argument both become -1 and share the fallback.
    const int argument = ParsePlaceholder(content, placeholder) ? FindArgument(placeholder.index, arguments) : -1;
    if (argument < 0)
    {
        // Kept visible, so a bad placeholder shows in the text instead of vanishing.
        output.push_back('{');
        output.append(raw.data(), raw.size());
        output.push_back('}');
        return;
    }

    // Remembers where this value begins, since output already holds earlier text and only the new
    // characters count towards the width.
    const size_t start = output.size();
    arguments.descriptor->formatters[argument](output, placeholder.format, arguments.values[argument]);
    const size_t written = output.size() - start;
    const size_t width =
        static_cast<size_t>(placeholder.alignment < 0 ? -placeholder.alignment : placeholder.alignment);
    // Alignment is a minimum width, so a longer value is never shortened. "42" with alignment 6
    // gets four spaces inserted at start, and with -6 four appended.
    if (width <= written)
        return;
    if (placeholder.alignment > 0)
        output.insert(start, width - written, ' ');
    else
        output.append(width - written, ' ');
}

// Position of the brace that closes a placeholder whose content starts at from (doubled braces
// inside stand for one brace), or npos.
size_t FindClosingBrace(core::string_ref format, size_t from)
{
    // Pairs are consumed from the left. In "{0:X}}}" the first two closing braces form a pair and
    // the third closes, leaving "0:X}}" as content. A single '{' inside is passed over, so
    // placeholders don't nest.
    for (size_t i = from; i < format.size(); ++i)
    {
        const char c = format[i];
        if (c != '{' && c != '}')
            continue;
        if (i + 1 < format.size() && format[i + 1] == c)
        {
            ++i;
            continue;
        }
        if (c == '}')
            return i;
    }
    return core::string_ref::npos;
}
} // namespace CompositeFormatCpp

void FormatInt32To(core::string& output, core::string_ref format, int32_t value)
{
    const bool negative = value < 0;
    // Widened to 64 bits before negating, because the magnitude of the smallest value, 2147483648,
    // doesn't fit in an int32_t.
    const uint64_t magnitude =
        negative ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    CompositeFormatCpp::FormatInteger(output, format, negative, magnitude, true, static_cast<uint32_t>(value));
}

void FormatUInt64To(core::string& output, core::string_ref format, uint64_t value)
{
    // The value is never negative, so the last argument, the 32-bit pattern, goes unused.
    CompositeFormatCpp::FormatInteger(output, format, false, value, false, 0);
}

// A null pointer appends nothing. The format part is ignored for strings, but the alignment still
// applies because FillPlaceholder pads afterwards.
void FormatCStringTo(core::string& output, core::string_ref, const char* value)
{
    if (value != nullptr)
        output.append(value);
}

void FormatStringRefTo(core::string& output, core::string_ref, core::string_ref value)
{
    output.append(value.data(), value.size());
}

void FormatCoreStringTo(core::string& output, core::string_ref, const core::string& value)
{
    output.append(value);
}

void FormatTo(core::string& output, core::string_ref format, const FormatArgList& arguments)
{
    using namespace CompositeFormatCpp;
    if (output.capacity() <= format.size())
        output.reserve(format.size());

    // The text before literalStart has already been handled; the text from there to i is literal
    // and still to be copied.
    size_t literalStart = 0;
    size_t i = 0;
    while (i < format.size())
    {
        const char c = format[i];
        if (c != '{' && c != '}')
        {
            ++i;
            continue;
        }
        // The pending literal run is flushed before the brace is looked at, so the pieces stay in
        // order.
        output.append(format.data() + literalStart, i - literalStart);
        // Pairs are tested first, so "{{0}}" prints {0} and looks up no argument.
        if (i + 1 < format.size() && format[i + 1] == c)
        {
            output.push_back(c);
            i += 2;
        }
        else if (c == '}')
        {
            // A closing brace with no placeholder open is kept as ordinary text.
            output.push_back('}');
            ++i;
        }
        else
        {
            const size_t close = FindClosingBrace(format, i + 1);
            if (close == core::string_ref::npos)
            {
                // Unclosed: the rest is literal text, the brace included.
                output.append(format.data() + i, format.size() - i);
                return;
            }
            FillPlaceholder(output, core::string_ref(format.data() + i + 1, close - i - 1), arguments);
            i = close + 1;
        }
        literalStart = i;
    }
    // Copies the literal text after the last brace, or the whole format when it has none.
    output.append(format.data() + literalStart, format.size() - literalStart);
}

core::string FormatToString(core::string_ref format, const FormatArgList& arguments)
{
    core::string result(kMemTempAlloc);
    FormatTo(result, format, arguments);
    return result;
}
