#include "Runtime/Bootstrap/BootParameter.h"

#include "Runtime/Utilities/WordCompare.h"

#include <cstdint>

namespace BootParameterText
{
bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    return StrICmp(a, b) == 0;
}

bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal number the way the "%d"/"%u" conversions do (leading white space, an optional
// sign, then digits up to the first non-digit) without their undefined behaviour on overflow:
// false when there is no digit or the magnitude passes limit.
bool ReadDecimal(const char* text, uint64_t limit, bool& negative, uint64_t& magnitude)
{
    const char* p = text;
    while (IsScanSpace(*p))
        ++p;
    negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    if (!(*p >= '0' && *p <= '9'))
        return false;
    magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > limit)
            return false;
    }
    return true;
}
} // namespace BootParameterText

namespace BootParameterConversion
{
bool ToBool(const char* text, bool defaultValue)
{
    using BootParameterText::EqualsIgnoringAsciiCase;
    if (text == nullptr || text[0] == '\0')
        return true;
    if (EqualsIgnoringAsciiCase(text, "true") || EqualsIgnoringAsciiCase(text, "yes") ||
        EqualsIgnoringAsciiCase(text, "1") || EqualsIgnoringAsciiCase(text, "on"))
        return true;
    if (EqualsIgnoringAsciiCase(text, "false") || EqualsIgnoringAsciiCase(text, "no") ||
        EqualsIgnoringAsciiCase(text, "0") || EqualsIgnoringAsciiCase(text, "off"))
        return false;
    return defaultValue;
}

int32_t ToInt32(const char* text, int32_t defaultValue)
{
    if (text == nullptr)
        return defaultValue;
    bool negative = false;
    uint64_t magnitude = 0;
    // One past INT32_MAX, so that INT32_MIN reads; the positive side is checked below.
    if (!BootParameterText::ReadDecimal(text, uint64_t(INT32_MAX) + 1, negative, magnitude))
        return defaultValue;
    if (negative)
        return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    if (magnitude > uint64_t(INT32_MAX))
        return defaultValue;
    return static_cast<int32_t>(magnitude);
}

uint32_t ToUInt32(const char* text, uint32_t defaultValue)
{
    if (text == nullptr)
        return defaultValue;
    bool negative = false;
    uint64_t magnitude = 0;
    if (!BootParameterText::ReadDecimal(text, UINT32_MAX, negative, magnitude))
        return defaultValue;
    // "%u" negates in unsigned arithmetic, so "-1" reads as 4294967295.
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - value) : value;
}
} // namespace BootParameterConversion
