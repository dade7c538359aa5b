/*
 * Reads integers through one parser that yields a 64-bit magnitude and a sign, which each public
 * function then narrows or negates in its own way. Printing goes the other way: snprintf fills a
 * stack buffer and the clamped length decides how many bytes are copied into the result. Reading
 * works on a bounded view, so the input needs no terminating NUL.
 */
#include "Runtime/Utilities/WordNumbers.h"

#include <cstdio>
#include <string_view>

namespace WordNumbersLocal
{
// Sign and magnitude stay apart so that the unsigned readers can reject a "-" while the signed
// ones negate. The defaults are the result for empty or all-blank text.
struct ParsedDecimal
{
    uint64_t magnitude = 0;
    bool negative = false;
};

inline bool IsBlank(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

ParsedDecimal ParseDecimal(std::string_view text)
{
    ParsedDecimal result;
    size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i])))
        ++i;
    // Also protects the read of the sign character below.
    if (i == text.size())
        return result;

    const char sign = text[i];
    if (sign == '+' || sign == '-')
        ++i;
    result.negative = sign == '-';

    // Unsigned arithmetic: overlong inputs wrap instead of overflowing a signed type.
    for (; i < text.size(); ++i)
    {
        const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        // Bytes below '0' wrap to a huge unsigned value, so this one comparison rejects them as
        // well as those above '9'.
        if (digit > 9)
            break;
        result.magnitude = result.magnitude * 10u + digit;
    }
    return result;
}

inline uint64_t SignedBits(const ParsedDecimal& parsed)
{
    // Negates modulo 2^64: "-5" becomes 2^64 - 5, whose low 32 bits, and all 64, read as -5 in
    // two's complement. The smallest signed value works too, with no signed overflow.
    return parsed.negative ? 0u - parsed.magnitude : parsed.magnitude;
}

// snprintf reports the untruncated length, or a negative value on failure.
inline size_t ClampedLength(int length, size_t bufferSize)
{
    if (length <= 0)
        return 0;
    // A reported length of 40 for a 32-byte buffer gives 31, the characters really written before
    // the NUL.
    return static_cast<size_t>(length) < bufferSize ? static_cast<size_t>(length) : bufferSize - 1;
}

core::string Print(const char* format, auto value)
{
    // The longest 64-bit output takes 20 characters plus the NUL.
    char buffer[32];
    const int length = snprintf(buffer, sizeof(buffer), format, value);
    return core::string(buffer, ClampedLength(length, sizeof(buffer)), kMemString);
}
} // namespace WordNumbersLocal

int32_t StringToInt(core::string_ref text)
{
    using namespace WordNumbersLocal;
    return static_cast<int32_t>(static_cast<uint32_t>(SignedBits(ParseDecimal(text.view()))));
}

uint32_t StringToUInt32(core::string_ref text)
{
    using namespace WordNumbersLocal;
    const ParsedDecimal parsed = ParseDecimal(text.view());
    // Keeps the low 32 bits: "4294967297" reads as 1.
    return parsed.negative ? 0u : static_cast<uint32_t>(parsed.magnitude);
}

int64_t StringToInt64(core::string_ref text)
{
    using namespace WordNumbersLocal;
    return static_cast<int64_t>(SignedBits(ParseDecimal(text.view())));
}

uint64_t StringToUInt64(core::string_ref text)
{
    using namespace WordNumbersLocal;
    const ParsedDecimal parsed = ParseDecimal(text.view());
    return parsed.negative ? 0u : parsed.magnitude;
}

core::string IntToString(int32_t value)
{
    return WordNumbersLocal::Print("%i", static_cast<int>(value));
}

core::string UnsignedIntToString(uint32_t value)
{
    return WordNumbersLocal::Print("%u", static_cast<unsigned>(value));
}

core::string Int64ToString(int64_t value)
{
    return WordNumbersLocal::Print("%lli", static_cast<long long>(value));
}

core::string UnsignedInt64ToString(uint64_t value)
{
    return WordNumbersLocal::Print("%llu", static_cast<unsigned long long>(value));
}

core::string DoubleToString(double value)
{
    // "%f" never switches to exponent form: the largest double prints 309 integer digits, a sign,
    // the point and six decimals, so the buffer is sized for that rather than for typical values.
    char buffer[384];
    const int length = snprintf(buffer, sizeof(buffer), "%f", value);
    return core::string(buffer, WordNumbersLocal::ClampedLength(length, sizeof(buffer)), kMemString);
}
