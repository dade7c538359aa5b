/*
 * Finds pieces and trimmed ranges as views into the source text, without copying. The public
 * overloads differ in what they make of those views: owned strings, or references that stay usable
 * only while the source bytes live and stay unchanged. One splitting template serves both list
 * types through a callback, and one range function serves all the trims.
 */
#include "Runtime/Utilities/WordSplit.h"

#include <string_view>

namespace WordSplitLocal
{
// Calls append once per piece, from left to right. With "a,,b,c", ',' and a limit of 2, it passes
// "a" and then ",b,c": the rest starts right after the first separator, so the second one stays in
// it.
template <class Append> void SplitPieces(std::string_view text, char separator, size_t maxPieces, Append append)
{
    if (maxPieces == 1)
    {
        if (!text.empty())
            append(text);
        return;
    }

    size_t taken = 0;
    size_t position = 0;
    while (position < text.size())
    {
        if (maxPieces != 0 && taken == maxPieces - 1)
        {
            append(text.substr(position)); // non-empty: position is inside the text
            return;
        }
        size_t end = text.find(separator, position);
        if (end == std::string_view::npos)
            end = text.size();
        // Adjacent, leading or trailing separators give an empty range, which is neither passed on
        // nor counted towards the limit.
        if (end > position)
        {
            append(text.substr(position, end - position));
            ++taken;
        }
        // Steps over the separator; when none was found this lands past the end and finishes the
        // loop.
        position = end + 1;
    }
}

std::string_view TrimRange(std::string_view text, std::string_view set)
{
    if (set.empty())
        return text;
    const size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos)
        return text.substr(text.size()); // empty, but still pointing into the text
    const size_t last = text.find_last_not_of(set);
    // A first kept byte exists, so last is valid and not before first: "  ab " trimmed of spaces
    // has first 2 and last 3, giving length 2.
    return text.substr(first, last - first + 1);
}
} // namespace WordSplitLocal

void Split(core::string_ref text, char separator, dynamic_array<core::string>& out, size_t maxPieces)
{
    WordSplitLocal::SplitPieces(text.view(), separator, maxPieces,
                                [&out](std::string_view piece)
                                { out.push_back(core::string(piece.data(), piece.size(), kMemString)); });
}

void Split(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, size_t maxPieces)
{
    // Appends to out without clearing it, so earlier entries remain.
    WordSplitLocal::SplitPieces(text.view(), separator, maxPieces,
                                [&out](std::string_view piece)
                                { out.push_back(core::string_ref(piece.data(), piece.size())); });
}

dynamic_array<core::string> Split(const char* bytes, size_t length, char separator)
{
    dynamic_array<core::string> pieces(kMemDynamicArray);
    Split(core::string_ref(bytes, length), separator, pieces, 0);
    return pieces;
}

core::string Trim(const core::string& text, const core::string& set)
{
    const std::string_view kept = WordSplitLocal::TrimRange(std::string_view(text.c_str(), text.size()),
                                                            std::string_view(set.c_str(), set.size()));
    return core::string(kept.data(), kept.size(), kMemString);
}

core::string Trim(const core::string& text, const char* set)
{
    const std::string_view kept = WordSplitLocal::TrimRange(std::string_view(text.c_str(), text.size()), set);
    return core::string(kept.data(), kept.size(), kMemString);
}

core::string_ref Trim(core::string_ref text, const char* set)
{
    // The set ends at its NUL, so a NUL byte can't be trimmed through this form.
    const std::string_view kept = WordSplitLocal::TrimRange(text.view(), std::string_view(set));
    return core::string_ref(kept.data(), kept.size());
}
