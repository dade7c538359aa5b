#include "Runtime/Utilities/WordReplace.h"

#include <cstring>
#include <string_view>

namespace WordReplaceLocal
{
// Writes count bytes at offset of a string already sized for them. memmove because find and
// replacement may be views into the very string being changed.
inline size_t WriteAt(core::string& target, size_t offset, const char* chars, size_t count)
{
    if (count != 0)
        memmove(&target[offset], chars, count);
    return offset + count;
}

// Same-length replacement: bytes are overwritten where they stand, no allocation.
void ReplaceInPlace(core::string& text, std::string_view find, std::string_view replacement, size_t start)
{
    const size_t size = text.size();
    if (find.size() == 1)
    {
        const char from = find[0];
        const char to = replacement[0];
        for (size_t i = start; i < size; ++i)
        {
            if (text[i] == from)
                text[i] = to;
        }
        return;
    }

    size_t position = std::string_view(text.c_str(), size).find(find, start);
    while (position != std::string_view::npos)
    {
        WriteAt(text, position, replacement.data(), replacement.size());
        position = std::string_view(text.c_str(), size).find(find, position + find.size());
    }
}

// Different lengths: the new text is measured, built once, then assigned back, which keeps the
// string's own label.
void ReplaceRebuilt(core::string& text, std::string_view find, std::string_view replacement, size_t start)
{
    // text is not touched until the new contents are complete, so this view stays valid (and
    // find or replacement may even point into text).
    const std::string_view source(text.c_str(), text.size());
    if (start >= source.size())
        return; // nothing can be found, the text stays as it is

    size_t occurrences = 0;
    for (size_t p = source.find(find, start); p != std::string_view::npos; p = source.find(find, p + find.size()))
        ++occurrences;
    if (occurrences == 0)
        return;

    core::string rebuilt(kMemTempAlloc);
    rebuilt.reserve(source.size() - occurrences * find.size() + occurrences * replacement.size());
    size_t copiedUpTo = 0;
    for (size_t p = source.find(find, start); p != std::string_view::npos; p = source.find(find, p + find.size()))
    {
        rebuilt.append(source.data() + copiedUpTo, p - copiedUpTo);
        rebuilt.append(replacement.data(), replacement.size());
        copiedUpTo = p + find.size();
    }
    rebuilt.append(source.data() + copiedUpTo, source.size() - copiedUpTo);
    text.assign(rebuilt.c_str(), rebuilt.size());
}
} // namespace WordReplaceLocal

void Replace(core::string& text, core::string_ref find, core::string_ref replacement, size_t start)
{
    if (find.empty())
        return;
    if (find.size() == replacement.size())
        WordReplaceLocal::ReplaceInPlace(text, find.view(), replacement.view(), start);
    else
        WordReplaceLocal::ReplaceRebuilt(text, find.view(), replacement.view(), start);
}

void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    if (destinationSize == 0)
        return;
    const size_t count = sourceLength < destinationSize - 1 ? sourceLength : destinationSize - 1;
    if (count != 0)
        memcpy(destination, source, count);
    destination[count] = 0;
}
