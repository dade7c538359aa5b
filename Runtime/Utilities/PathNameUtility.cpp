/*
 * Takes paths apart and joins them as plain text, without asking the file system. Results returned
 * as core::string are new strings, while ConvertSeparatorsToForwardSlashes edits its buffer in
 * place and SkipPathPrefix returns a pointer into the path it was given. Apart from the functions
 * that convert backslashes or take a separator set, only the forward slash divides components, so
 * text with backslashes needs converting first.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/WordCompare.h"

#include <cstring>
#include <string_view>

namespace PathNameUtilityLocal
{
using View = std::string_view;
constexpr size_t kNone = View::npos;

core::string MakeString(View text)
{
    return core::string(text.data(), text.size(), kMemString);
}

// Position of the "." that starts the extension of the last component, or kNone.
size_t FindExtensionDot(View path)
{
    const size_t dot = path.rfind('.');
    if (dot == kNone)
        return kNone;
    // A dot before the last slash belongs to a directory: in "a.b/c" the dot is at 1 and the slash
    // at 3, so there is no extension. A name such as ".rc" counts as all extension.
    const size_t slash = path.rfind('/');
    if (slash != kNone && slash > dot)
        return kNone;
    return dot;
}

core::string WithForwardSlashes(View text)
{
    core::string copy = MakeString(text);
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    return copy;
}
} // namespace PathNameUtilityLocal

core::string AppendPathName(core::string_ref a, core::string_ref b)
{
    using namespace PathNameUtilityLocal;
    // An empty side returns the other unchanged, with no slash added; this also makes the reads of
    // a's last byte and b's first byte below valid.
    if (a.empty())
        return MakeString(b.view());
    if (b.empty())
        return MakeString(a.view());

    core::string result(kMemString);
    result.reserve(a.size() + b.size() + 1);
    const bool aEndsWithSlash = a[a.size() - 1] == '/';
    const bool bStartsWithSlash = b[0] == '/';
    result.append(a.data(), a.size());
    // Just one slash is dropped: "a/" and "/b" give "a/b", but "a/" and "//b" give "a//b".
    if (aEndsWithSlash && bStartsWithSlash)
        result.append(b.data() + 1, b.size() - 1);
    else if (aEndsWithSlash || bStartsWithSlash)
        result.append(b.data(), b.size());
    else
        result.append("/", 1).append(b.data(), b.size());
    return result;
}

core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension)
{
    using namespace PathNameUtilityLocal;
    if (extension.empty())
        return MakeString(path.view());
    core::string result(kMemString);
    result.reserve(path.size() + extension.size() + 1);
    result.append(path.data(), path.size()).append(".", 1).append(extension.data(), extension.size());
    return result;
}

core::string GetPathNameExtension(core::string_ref path)
{
    using namespace PathNameUtilityLocal;
    const size_t dot = FindExtensionDot(path.view());
    if (dot == kNone)
        return core::string(kMemString);
    return MakeString(path.view().substr(dot + 1));
}

core::string DeletePathNameExtension(core::string_ref path)
{
    using namespace PathNameUtilityLocal;
    const size_t dot = FindExtensionDot(path.view());
    if (dot == kNone)
        return MakeString(path.view());
    return MakeString(path.view().substr(0, dot));
}

core::string GetLastPathNameComponent(core::string_ref path)
{
    using namespace PathNameUtilityLocal;
    const size_t slash = path.view().rfind('/');
    if (slash == kNone)
        return MakeString(path.view());
    return MakeString(path.view().substr(slash + 1));
}

core::string DeleteLastPathNameComponent(core::string_ref path)
{
    return DeleteLastPathNameComponent(path, "/");
}

core::string DeleteLastPathNameComponent(core::string_ref path, const char* separators)
{
    using namespace PathNameUtilityLocal;
    const View text = path.view();
    const View seps = separators != nullptr ? View(separators) : View("/");

    // Three searches from the right skip trailing separators, the last name, and the run of
    // separators before it. For "a//b/" they stop at 3, 2 and 0, which leaves "a".
    const size_t lastNameByte = text.find_last_not_of(seps);
    if (lastNameByte == kNone)
        return core::string(kMemString); // empty, or separators only
    const size_t separator = text.find_last_of(seps, lastNameByte);
    if (separator == kNone)
        return core::string(kMemString); // a single component has no parent
    const size_t parentEnd = text.find_last_not_of(seps, separator);
    if (parentEnd == kNone)
        return MakeString("/"); // the parent is the root
    return MakeString(text.substr(0, parentEnd + 1));
}

// A leading slash counts as the end of an empty first component: "/a/b" gives "a/b", and "a" gives
// an empty string.
core::string DeleteFirstPathNameComponent(core::string_ref path)
{
    using namespace PathNameUtilityLocal;
    const size_t slash = path.view().find('/');
    if (slash == kNone)
        return core::string(kMemString);
    return MakeString(path.view().substr(slash + 1));
}

core::string StripLeadingSlash(core::string_ref path)
{
    using namespace PathNameUtilityLocal;
    // Leaves "/" and "//a" as they are; only a single slash followed by another character goes.
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return MakeString(path.view().substr(1));
    return MakeString(path.view());
}

void ConvertSeparatorsToForwardSlashes(char* path)
{
    if (path == nullptr)
        return;
    for (; *path != '\0'; ++path)
        if (*path == '\\')
            *path = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool mustStartWith)
{
    using namespace PathNameUtilityLocal;
    if (path == nullptr)
        return nullptr;
    if (prefix == nullptr)
        prefix = "";
    // A prefix shorter than the length given ends at its NUL: stepping the full length could pass
    // the end of a path that matched it.
    prefixLength = strnlen(prefix, prefixLength);

    const char* cursor = path;
    if (mustStartWith)
    {
        // On a mismatch the path comes back whole, its leading slashes included.
        if (StrNCmp(path, prefix, prefixLength) != 0)
            return path;
        cursor += prefixLength;
    }
    else
    {
        // The first occurrence anywhere counts: for "x/Data/a" and "Data" the cursor moves 2 + 4
        // to "/a", and the loop below leaves "a". With no match, just leading slashes are skipped.
        const View text(path);
        const size_t found = text.find(View(prefix, prefixLength));
        if (found != kNone)
            cursor += found + prefixLength;
    }
    while (*cursor == '/')
        ++cursor;
    return cursor;
}

core::string RebasePath(core::string_ref path, core::string_ref oldRoot, core::string_ref newRoot)
{
    using namespace PathNameUtilityLocal;
    core::string rest = WithForwardSlashes(path.view());
    const core::string root = WithForwardSlashes(oldRoot.view());
    const core::string target = WithForwardSlashes(newRoot.view());
    // Drops root.size() leading bytes without comparing them; converting slashes keeps lengths, so
    // the count fits either spelling. "C:\old\a" from "C:\old" to "D:\new" leaves "/a" and gives
    // "D:/new/a".
    rest.erase(0, root.size());
    return AppendPathName(target, rest);
}
