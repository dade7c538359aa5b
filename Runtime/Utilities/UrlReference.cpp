/*
 * Resolves a URL reference by cutting both texts into components, choosing each component from the
 * reference or the base, and joining the choice again. The components are views into the caller's
 * strings; only the path is built as a string of its own, because merging and dot removal change
 * it.
 */
#include "Runtime/Utilities/UrlReference.h"

#include "Runtime/Allocator/MemLabelId.h"

#include <string>
#include <string_view>

namespace UrlReferenceCpp
{
// The flags separate an absent component from an empty one: "a?" has a query of length 0 and keeps
// its question mark, "a" has none. The views are valid only while the split text lives.
struct UrlParts
{
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
    std::string_view scheme, authority, path, query, fragment;
};

bool IsSchemeChar(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The five components of the appendix B expression.
UrlParts Split(std::string_view text)
{
    UrlParts parts;
    size_t colon = 0;
    while (colon < text.size() && IsSchemeChar(text[colon], colon == 0))
        ++colon;
    // The scan must stop exactly at a colon after at least one character. "a/b:c" stops at the
    // slash, and ":x" stops at once, so neither has a scheme.
    if (colon > 0 && colon < text.size() && text[colon] == ':')
    {
        parts.hasScheme = true;
        parts.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    // The fragment is cut before the query because it may itself contain a question mark: "p#a?b"
    // has the fragment "a?b" and no query.
    if (const size_t hash = text.find('#'); hash != std::string_view::npos)
    {
        parts.hasFragment = true;
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const size_t question = text.find('?'); question != std::string_view::npos)
    {
        parts.hasQuery = true;
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (text.substr(0, 2) == "//")
    {
        parts.hasAuthority = true;
        text.remove_prefix(2);
        const size_t slash = text.find('/');
        // With no slash the whole rest is the authority and the path is empty. "//host/a" gives
        // "host" and "/a"; the slash stays with the path.
        parts.authority = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// Section 5.2.4.
std::string RemoveDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty())
    {
        if (input.substr(0, 3) == "../")
            input.remove_prefix(3);
        else if (input.substr(0, 2) == "./")
            input.remove_prefix(2);
        else if (input.substr(0, 3) == "/./")
            input.remove_prefix(2);
        else if (input == "/.")
            input = "/";
        else if (input.substr(0, 4) == "/../" || input == "/..")
        {
            // Size 3 means the input is exactly "/..", which leaves a slash so that the result
            // ends as a directory. Otherwise the slash after the dots is kept to start the next
            // segment.
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const size_t last = output.rfind('/');
            // With no slash in the output everything is erased, so ".." cannot climb above the
            // root: "/../a" gives "/a".
            output.erase(last == std::string::npos ? 0 : last);
        }
        else if (input == "." || input == "..")
            input = {};
        else
        {
            // A leading slash belongs to the segment being moved, so the search starts behind it;
            // starting at 0 would find that same slash and move nothing, forever.
            const size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            output.append(input.substr(0, next));
            input = next == std::string_view::npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// Section 5.2.3.
std::string Merge(const UrlParts& base, std::string_view path)
{
    if (base.hasAuthority && base.path.empty())
        return "/" + std::string(path);
    // Everything after the last slash of the base path is replaced: "/a/b" with "c" gives "/a/c".
    const size_t slash = base.path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(base.path.substr(0, slash + 1)) + std::string(path);
}
} // namespace UrlReferenceCpp

core::string ResolveUrlReference(const core::string& baseText, const core::string& referenceText)
{
    using namespace UrlReferenceCpp;
    // These views, and those copied into the target, point into the two parameters, which outlive
    // them.
    const UrlParts base = Split(std::string_view(baseText.c_str(), baseText.size()));
    const UrlParts reference = Split(std::string_view(referenceText.c_str(), referenceText.size()));
    UrlParts target;
    std::string path;
    if (reference.hasScheme)
    {
        // Takes the query and fragment along with the scheme and authority, so nothing of the base
        // is used.
        target = reference;
        path = RemoveDotSegments(reference.path);
    }
    else
    {
        target.hasScheme = base.hasScheme;
        target.scheme = base.scheme;
        if (reference.hasAuthority)
        {
            target.hasAuthority = true;
            target.authority = reference.authority;
            path = RemoveDotSegments(reference.path);
            target.hasQuery = reference.hasQuery;
            target.query = reference.query;
        }
        else
        {
            target.hasAuthority = base.hasAuthority;
            target.authority = base.authority;
            // An empty path refers to the base document itself. "#top" keeps the base path and
            // query, while "?x" keeps the path and replaces the query.
            if (reference.path.empty())
            {
                path = std::string(base.path);
                target.hasQuery = reference.hasQuery || base.hasQuery;
                target.query = reference.hasQuery ? reference.query : base.query;
            }
            else
            {
                // Both branches give a std::string, a temporary that lives until RemoveDotSegments
                // has returned its own copy. A path starting with a slash replaces the base path,
                // any other is merged with it.
                path = RemoveDotSegments(reference.path[0] == '/' ? std::string(reference.path)
                                                                  : Merge(base, reference.path));
                target.hasQuery = reference.hasQuery;
                target.query = reference.query;
            }
        }
        // The base's fragment is never carried over, even when the reference is empty.
        target.hasFragment = reference.hasFragment;
        target.fragment = reference.fragment;
    }
    // Section 5.3.
    std::string text;
    if (target.hasScheme)
        text.append(target.scheme).append(":");
    if (target.hasAuthority)
        text.append("//").append(target.authority);
    text.append(path);
    if (target.hasQuery)
        text.append("?").append(target.query);
    if (target.hasFragment)
        text.append("#").append(target.fragment);
    // Copies the joined text by length into a string under kMemString, so the result does not
    // refer to either input.
    return core::string(text.data(), text.size(), kMemString);
}

bool HasUrlScheme(const core::string& text)
{
    // Only the form is checked, not whether the scheme is a known one: "abc:d" passes, "//host/a"
    // does not.
    return UrlReferenceCpp::Split(std::string_view(text.c_str(), text.size())).hasScheme;
}
