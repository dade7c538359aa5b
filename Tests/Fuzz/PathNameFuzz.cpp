// Path names as the file systems receive them from data and callers: every joining, splitting and
// re-rooting operation on arbitrary bytes (NUL bytes included where the operation takes a length).
// Checks each result against a plain statement of the operation: joins keep both sides around one
// "/", extension and last-component cuts put the path back together, parents are prefixes,
// prefix skipping stays inside the path, re-rooting equals a join of the cut path.
//
// Input: three length-prefixed byte strings, then an option byte.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <string>

namespace PathNameFuzz
{
std::string S(const core::string& text)
{
    return std::string(text.data(), text.size());
}

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (aSlash || bSlash)
        return a + b;
    return a + "/" + b;
}

std::string Parent(const std::string& path, const std::string& separators)
{
    const size_t a = path.find_last_not_of(separators);
    if (a == std::string::npos)
        return "";
    const size_t b = path.find_last_of(separators, a);
    if (b == std::string::npos)
        return "";
    const size_t c = path.find_last_not_of(separators, b);
    if (c == std::string::npos)
        return "/";
    return path.substr(0, c + 1);
}

std::string Forward(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

void CheckOneString(const std::string& path)
{
    const size_t lastSlash = path.rfind('/');
    const size_t lastDot = path.rfind('.');
    const bool hasExtension = lastDot != std::string::npos && (lastSlash == std::string::npos || lastSlash < lastDot);
    const std::string extension = S(GetPathNameExtension(path));
    const std::string withoutExtension = S(DeletePathNameExtension(path));
    if (hasExtension)
    {
        FUZZ_CHECK(extension == path.substr(lastDot + 1));
        FUZZ_CHECK(withoutExtension + "." + extension == path);
    }
    else
    {
        FUZZ_CHECK(extension.empty());
        FUZZ_CHECK(withoutExtension == path);
    }

    const std::string last = S(GetLastPathNameComponent(path));
    FUZZ_CHECK(last.find('/') == std::string::npos);
    FUZZ_CHECK(lastSlash == std::string::npos ? last == path : path.substr(0, lastSlash + 1) + last == path);
    const std::string rest = S(DeleteFirstPathNameComponent(path));
    const size_t firstSlash = path.find('/');
    FUZZ_CHECK(rest == (firstSlash == std::string::npos ? std::string() : path.substr(firstSlash + 1)));

    const std::string parent = S(DeleteLastPathNameComponent(path));
    FUZZ_CHECK(parent == Parent(path, "/"));
    FUZZ_CHECK(parent == "/" || path.compare(0, parent.size(), parent) == 0);

    const std::string stripped = S(StripLeadingSlash(path));
    const bool strips = path.size() >= 2 && path[0] == '/' && path[1] != '/';
    FUZZ_CHECK(stripped == (strips ? path.substr(1) : path));
}
} // namespace PathNameFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PathNameFuzz;
    FuzzInput input(data, size);
    const std::string a = input.String(255);
    const std::string b = input.String(255);
    const std::string c = input.String(255);
    const uint8_t options = input.Byte();

    CheckOneString(a);
    CheckOneString(b);
    FUZZ_CHECK(S(AppendPathName(a, b)) == Join(a, b));
    FUZZ_CHECK(S(AppendPathNameExtension(a, b)) == (b.empty() ? a : a + "." + b));
    // The separator set is a C string: up to the first NUL of b (an empty set separates nothing).
    FUZZ_CHECK(S(DeleteLastPathNameComponent(a, b.c_str())) == Parent(a, std::string(b.c_str())));
    FUZZ_CHECK(S(DeleteLastPathNameComponent(a, nullptr)) == Parent(a, "/"));

    // The C-string operations see the text up to its first NUL.
    std::string path(a.c_str());
    const std::string prefix(b.c_str());
    const size_t prefixLength = options & 1 ? prefix.size() : b.size() + (options >> 1);
    const bool mustStart = (options & 2) != 0;
    const char* skipped = SkipPathPrefix(path.c_str(), prefix.c_str(), prefixLength, mustStart);
    FUZZ_CHECK(skipped >= path.c_str() && skipped <= path.c_str() + path.size());
    {
        const size_t usable = std::min(prefixLength, prefix.size());
        const std::string used = prefix.substr(0, usable);
        size_t at = 0;
        if (mustStart)
        {
            if (path.compare(0, used.size(), used) != 0)
                at = std::string::npos;
            else
                at = used.size();
        }
        else
        {
            const size_t found = path.find(used);
            at = found == std::string::npos ? 0 : found + used.size();
        }
        if (at == std::string::npos)
            FUZZ_CHECK(skipped == path.c_str());
        else
        {
            while (at < path.size() && path[at] == '/')
                ++at;
            FUZZ_CHECK(skipped == path.c_str() + at);
        }
    }

    std::string converted = path;
    ConvertSeparatorsToForwardSlashes(converted.data());
    FUZZ_CHECK(converted == Forward(path));
    ConvertSeparatorsToForwardSlashes(nullptr);

    // Re-rooting cuts as many bytes as the old root has, whether or not the path lies below it.
    const std::string forwardPath = Forward(a);
    const std::string cut = forwardPath.substr(std::min(forwardPath.size(), Forward(b).size()));
    FUZZ_CHECK(S(RebasePath(a, b, c)) == Join(Forward(c), cut));
    return 0;
}
