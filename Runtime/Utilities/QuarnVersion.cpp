/*
 * Reads a version text from left to right into five integers and orders versions by them. The
 * parse helpers take the current position and return the next one, or null once they have logged
 * the error, so Parse can chain them and stop at the first failure. Text that ends early is no
 * error: the numbers it leaves out are 0.
 */
#include "Runtime/Utilities/QuarnVersion.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstdio>

namespace QuarnVersionDetail
{
// The report sites named in the log, one per kind of error.
constexpr const char* kSourceFile = "Runtime/Utilities/QuarnVersion.cpp";
constexpr int kNumberErrorLine = 24;
constexpr int kSeparatorErrorLine = 39;
constexpr int kReleaseTypeErrorLine = 55;

void ReportError(const char* expected, char got, int line)
{
    char message[160];
    snprintf(message, sizeof(message), "Invalid version provided - %s or end of string expected, got %c", expected, got);
    LogWithMode(kModeError, message, kSourceFile, line);
}

// A run of decimal digits (value * 10 + digit, wrapping in 32 bits); 0 at the end of the text. Null
// when a non-digit stands where the number must begin.
const char* ParseNumber(const char* p, int32_t& value)
{
    value = 0;
    if (*p == '\0')
        return p;
    if (*p < '0' || *p > '9')
    {
        ReportError("number digit(0 - 9)", *p, kNumberErrorLine);
        return nullptr;
    }
    // For example "4294967295" ends as -1 and "4294967297" as 1, without an error.
    uint32_t accumulated = 0; // unsigned: an overlong run wraps instead of overflowing
    for (; *p >= '0' && *p <= '9'; ++p)
        accumulated = accumulated * 10u + static_cast<uint32_t>(*p - '0');
    value = static_cast<int32_t>(accumulated);
    return p;
}

// Minor and revision: at the end 0, else "." and a number.
const char* ParseDottedNumber(const char* p, int32_t& value)
{
    value = 0;
    if (*p == '\0')
        return p;
    if (*p != '.')
    {
        ReportError("separator (.)", *p, kSeparatorErrorLine);
        return nullptr;
    }
    return ParseNumber(p + 1, value);
}
} // namespace QuarnVersionDetail

const char* QuarnVersion::Parse(const char* text)
{
    using namespace QuarnVersionDetail;
    // Cleared first, so a reused object keeps nothing of its former version, and null text leaves
    // all five at 0.
    m_Major = m_Minor = m_Revision = m_ReleaseType = m_ReleaseNumber = 0;
    if (text == nullptr)
        return nullptr;
    const char* p = ParseNumber(text, m_Major);
    // Evaluation stops at the first null. "7.2" gives revision 0, as the third call sees the end
    // of the text, but "7.2f1" fails there: a letter is accepted only after three numbers.
    if (p == nullptr || (p = ParseDottedNumber(p, m_Minor)) == nullptr ||
        (p = ParseDottedNumber(p, m_Revision)) == nullptr)
        return nullptr;
    if (*p == '\0')
    {
        // Without this the type would stay 0, which is kAlpha, and "7.2" would order before
        // "7.2.0b1".
        m_ReleaseType = kFinal;
        return p;
    }
    const char letter = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
    switch (letter)
    {
    case 'a':
        m_ReleaseType = kAlpha;
        break;
    case 'b':
        m_ReleaseType = kBeta;
        break;
    case 'f':
        m_ReleaseType = kFinal;
        break;
    case 'p':
        m_ReleaseType = kPatch;
        break;
    case 'x':
        m_ReleaseType = kExperimental;
        // The release number stays 0, and whatever follows the letter is left to the caller.
        return p + 1;
    default:
        ReportError("release type(a|b|f|p|x)", *p, kReleaseTypeErrorLine);
        return nullptr;
    }
    // A bare letter is enough: "5.0.0f" gives release number 0.
    return ParseNumber(p + 1, m_ReleaseNumber);
}

bool QuarnVersion::operator<(const QuarnVersion& other) const
{
    const int32_t mine[] = {m_Major, m_Minor, m_Revision, m_ReleaseType, m_ReleaseNumber};
    const int32_t theirs[] = {other.m_Major, other.m_Minor, other.m_Revision, other.m_ReleaseType,
                              other.m_ReleaseNumber};
    // 5.0.0f9 is less than 5.0.0p1: the types 2 and 3 decide before the numbers 9 and 1 are
    // reached.
    for (int i = 0; i < 5; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    return false;
}

bool QuarnVersion::operator==(const QuarnVersion& other) const
{
    return !(*this < other) && !(other < *this);
}
