/*
 * Builds each result by reserving the summed length and then appending the pieces in order. The
 * two-piece functions differ only in how they learn their lengths and share one helper, while the
 * separator forms compute their own totals.
 */
#include "Runtime/Utilities/WordConcat.h"

#include <cstring>

namespace WordConcatLocal
{
// The final length is reserved before the first byte is copied, so the result grows once.
core::string ConcatPair(const char* a, size_t lengthA, const char* b, size_t lengthB)
{
    core::string result(kMemString);
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}
} // namespace WordConcatLocal

core::string ConcatCStrings(const char* a, const char* b)
{
    // strlen needs non-null, NUL-terminated inputs.
    return WordConcatLocal::ConcatPair(a, strlen(a), b, strlen(b));
}

core::string Concat(const core::string& a, const char* b)
{
    return WordConcatLocal::ConcatPair(a.c_str(), a.size(), b, strlen(b));
}

core::string JoinWithSeparator(const core::string& a, const core::string& separator, const core::string& b)
{
    core::string result(a); // the copy keeps a's label
    // Returning before the separator is added keeps "x" joined with "" as "x", with no trailing
    // separator.
    if (b.size() == 0)
        return result;
    const size_t separatorLength = a.size() != 0 ? separator.size() : 0;
    result.reserve(a.size() + separatorLength + b.size());
    result.append(separator.c_str(), separatorLength);
    result.append(b.c_str(), b.size());
    return result;
}

core::string Join(const dynamic_array<core::string>& elements, core::string_ref separator)
{
    core::string result(kMemString);
    // An empty list must leave here, because size() - 1 below would wrap around.
    if (elements.size() == 0)
        return result;

    // Three 2-byte elements with ", " give 2 * 2 + 6 = 10 bytes.
    size_t total = separator.size() * (elements.size() - 1);
    for (const core::string& element : elements)
        total += element.size();
    result.reserve(total);

    for (size_t i = 0; i < elements.size(); ++i)
    {
        if (i != 0)
            result.append(separator.data(), separator.size());
        result.append(elements[i].c_str(), elements[i].size());
    }
    return result;
}
