/*
 * Keeps header fields in a list searched from the front by name, and checks the fields a caller
 * sets before they enter it. SetRequestHeader tests the name, then the value, then the reserved
 * names, and hands the field to SetHeader only when all three pass. SetHeader itself checks
 * nothing, which is how the request can set X-Quarn-Version, a name SetRequestHeader refuses. It
 * is also the one place that adds an entry, and it looks for the name first, so the list holds at
 * most one entry per name.
 */
#include "Modules/QuarnWebRequest/HeaderHelper.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/WordCompare.h"

#include <cstring>
#include <iterator>

namespace HeaderHelperCpp
{
// Compared exactly, letter case included.
const char* const kSystemHeaders[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
    "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "Via", "X-Quarn-Version",
};
// Adding or removing a name stops the build until this count is changed with it.
static_assert(std::size(kSystemHeaders) == 18);

// For these names a "(" outside quotes makes the value invalid, as in "en (x)"; other names may
// carry balanced parentheses.
const char* const kNoCommentHeaders[] = {"Accept-Encoding", "Accept-Language", "From"};

const char kNameSeparators[] = "()<>@,;:\\\"/[]?={}";

// Does not consult the locale, so names match the same way whatever language the device is set to.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whole-length compare, so a byte after a NUL still counts.
bool EqualsIgnoringCase(const core::string& a, const char* b, size_t bLength)
{
    if (a.size() != bLength)
        return false;
    for (size_t i = 0; i < bLength; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool EqualsIgnoringCase(const core::string& a, const char* b)
{
    return EqualsIgnoringCase(a, b, std::strlen(b));
}
} // namespace HeaderHelperCpp

HeaderHelper::HeaderHelper() : m_Headers(kMemWebRequest)
{
}

// The pointer leads into the list's own entry, so use it before the list is next changed.
const core::string* HeaderHelper::FindHeader(const core::string& name) const
{
    for (const HeaderEntry& entry : m_Headers)
        if (HeaderHelperCpp::EqualsIgnoringCase(entry.name, name.c_str(), name.size()))
            return &entry.value;
    return nullptr;
}

void HeaderHelper::SetHeader(const core::string& name, const core::string& value, bool replace)
{
    for (HeaderEntry& entry : m_Headers)
    {
        if (!HeaderHelperCpp::EqualsIgnoringCase(entry.name, name.c_str(), name.size()))
            continue;
        // With "a" stored and "b" passed, replacing gives "b" and extending gives "a,b", with no
        // space after the comma.
        if (replace)
            entry.value.assign(value.data(), value.size());
        else
            entry.value.append(",", 1).append(value.data(), value.size());
        return;
    }
    HeaderEntry entry{core::string(kMemWebRequest), core::string(kMemWebRequest)};
    entry.name.assign(name.data(), name.size());
    entry.value.assign(value.data(), value.size());
    m_Headers.push_back(std::move(entry));
}

QuarnWebRequestError HeaderHelper::SetRequestHeader(const core::string& name, const core::string& value, bool replace)
{
    // The empty name needs its own test: IsValidHeaderName has no byte to reject in it and would
    // answer true.
    if (name.empty() || !IsValidHeaderName(name))
        return QuarnWebRequestError::HeaderNameContainsInvalidCharacters;
    // Comes before the system header test, so a reserved name with a bad value is reported as a
    // bad value.
    if (!IsValidHeaderValue(value, HeaderAllowsComments(name)))
        return QuarnWebRequestError::HeaderValueContainsInvalidCharacters;
    // The name is printable ASCII by now, so the C-string compares see all of it.
    if (BeginsWithCaseInsensitive(name.c_str(), "sec-") || BeginsWithCaseInsensitive(name.c_str(), "proxy-") ||
        IsSystemHeader(name))
        return QuarnWebRequestError::CannotOverrideSystemHeaders;
    SetHeader(name, value, replace);
    return QuarnWebRequestError::OK;
}

bool HeaderHelper::IsValidHeaderName(const core::string& name)
{
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Where char is signed, bytes from 0x80 up would be negative; unsigned, they fail the
        // upper bound.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x21 || byte > 0x7E)
            return false;
        // strchr also matches the terminating NUL, but byte 0 has already been refused by the
        // range test.
        if (std::strchr(HeaderHelperCpp::kNameSeparators, byte) != nullptr)
            return false;
    }
    return true;
}

// One pass that tracks whether it is inside quotes and how deep in comments. Parentheses count
// only outside quotes: "a (b (c))" takes the depth through 1, 2, 1 and 0 and passes. An empty
// value passes too.
bool HeaderHelper::IsValidHeaderValue(const core::string& value, bool commentsAllowed)
{
    bool inQuotes = false;
    int depth = 0;
    const size_t length = value.size();
    for (size_t i = 0; i < length; ++i)
    {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte == '"')
        {
            inQuotes = !inQuotes;
            continue;
        }
        if (byte == '\\')
        {
            // A quoted pair escapes one printable byte: an escaped CR, LF or other control byte would
            // let a quoted value break the field apart.
            if (!inQuotes || i + 1 >= length)
                return false;
            const auto escaped = static_cast<unsigned char>(value[i + 1]);
            if (escaped < 0x20 || escaped > 0x7E)
                return false;
            ++i;
            continue;
        }
        if (byte == '\r')
        {
            // Only a folded continuation (CR LF then space or tab) may carry a line break.
            if (i + 2 >= length || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            // Skips the LF and the blank, which the range test below would meet as separate bytes:
            // the LF alone would be refused there.
            i += 2;
            continue;
        }
        if (!inQuotes && byte == '(')
        {
            if (!commentsAllowed)
                return false;
            ++depth;
        }
        else if (!inQuotes && byte == ')')
        {
            if (depth == 0)
                return false;
            --depth;
        }
        // A lone LF and a tab that is not part of a fold end up here and are refused.
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    // An unclosed quote or comment shows only once the whole value has been read.
    return !inQuotes && depth == 0;
}

bool HeaderHelper::HeaderAllowsComments(const core::string& name)
{
    for (const char* header : HeaderHelperCpp::kNoCommentHeaders)
        if (HeaderHelperCpp::EqualsIgnoringCase(name, header))
            return false;
    return true;
}

bool HeaderHelper::IsSystemHeader(const core::string& name)
{
    for (const char* header : HeaderHelperCpp::kSystemHeaders)
        if (name.size() == std::strlen(header) && std::memcmp(name.c_str(), header, name.size()) == 0)
            return true;
    return false;
}
