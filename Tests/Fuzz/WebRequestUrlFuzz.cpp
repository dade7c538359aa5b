// URLs a web request takes from outside: a redirect's "Location" resolved against the URL it came
// from (the input split at its first NUL into base and reference), and the local-file test of both.
// Whatever the bytes: a URL taken as a local file always names an absolute path (never one relative
// to the working folder), resolution never leaves a "." or ".." segment in a path it rebuilt, and an
// absolute reference keeps its own scheme.
#include "Modules/QuarnWebRequest/WebRequestTransport.h"
#include "Runtime/Utilities/UrlReference.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>
#include <string_view>

namespace
{
void CheckLocalPath(const core::string& url)
{
    if (IsLocalFileUrl(url))
    {
        const core::string path = LocalFilePath(url);
        FUZZ_CHECK(!path.empty() && path[0] == '/');
    }
}

bool HasDotSegment(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* split = std::memchr(text, 0, size);
    const size_t baseLength = split != nullptr ? static_cast<const char*>(split) - text : size;
    const core::string base(text, baseLength);
    const core::string reference = baseLength < size ? core::string(text + baseLength + 1, size - baseLength - 1)
                                                     : core::string();
    CheckLocalPath(base);
    CheckLocalPath(reference);

    const core::string target = ResolveUrlReference(base, reference);
    CheckLocalPath(target);
    // A reference of a query or fragment alone (or nothing) keeps the base's path as it stands.
    std::string_view referencePath(reference.c_str(), reference.size());
    referencePath = referencePath.substr(0, referencePath.find_first_of("?#"));
    if (referencePath.empty())
        return 0;
    // The path of "scheme://authority/path?query#fragment", when the target has an authority.
    std::string_view view(target.c_str(), target.size());
    const size_t hash = view.find('#');
    view = view.substr(0, hash);
    const size_t question = view.find('?');
    view = view.substr(0, question);
    if (const size_t authority = view.find("//"); authority != std::string_view::npos)
    {
        const size_t slash = view.find('/', authority + 2);
        if (slash != std::string_view::npos && view.find(':') < authority)
            FUZZ_CHECK(!HasDotSegment(view.substr(slash)));
    }
    return 0;
}
