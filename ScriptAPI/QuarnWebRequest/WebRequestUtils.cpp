/*
 * Turns URL text into the absolute URLs that requests and redirects use. MakeInitialUrl works out
 * what kind of text it has and gets a Uri from ParseAbsolute, then UriString writes that Uri back
 * in the form its scheme needs. RedirectTo skips this parser and leaves the work to
 * ResolveUrlReference. ParseAbsolute reports failure through an error text and an empty optional,
 * which MakeInitialUrl turns into an exception. The only state kept between calls is the regex in
 * WebRequestUtils::domainRegex.
 */
#include "ScriptAPI/QuarnWebRequest/WebRequestUtils.h"

#include "Runtime/Utilities/UrlReference.h"
#include "ScriptAPI/QuarnWebRequest/UrlTranscoder.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace QuarnEngineInternal
{
namespace WebRequestUtilsCpp
{
constexpr const char* kDomainPattern = "^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+(:[0-9]+)?$";
// The longest host name with a port: a longer first part is no host name, and the matcher's recursion
// stays short.
constexpr size_t kLongestHostAndPort = 253 + 6;
// The scheme of URLs that point into an archive file ("jar:file:///game.apk!/assets/x").
constexpr std::string_view kArchiveScheme = "jar";

core::string TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    const std::string bytes = text->ToUtf8();
    return core::string(bytes.data(), bytes.size(), kMemString);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// An absolute URI split into its parts; text is what it was parsed from.
struct Uri
{
    std::string text, scheme, authority, host, port, path, query, fragment;
    bool hasAuthority = false;
};

size_t SchemeLength(std::string_view text)
{
    if (!HasUrlScheme(core::string(text.data(), text.size(), kMemString)))
        return 0;
    return text.find(':');
}

// '%' is let through so that an escaped host name passes; ':' is not, as the port has been split
// off before this test.
bool IsHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
}

// The parse of an absolute URI, or the reason it is none.
std::optional<Uri> ParseAbsolute(std::string_view text, std::string& error)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
        {
            error = "Invalid URI: the URI holds a control character.";
            return std::nullopt;
        }
    const size_t schemeLength = SchemeLength(text);
    if (schemeLength == 0)
    {
        error = "Invalid URI: the format of the URI could not be determined.";
        return std::nullopt;
    }
    Uri uri;
    uri.text = std::string(text);
    uri.scheme = Lower(text.substr(0, schemeLength));
    std::string_view rest = text.substr(schemeLength + 1);
    // The fragment is cut before the query because a '?' after the '#' belongs to the fragment:
    // "x:a#b?c" has no query.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos)
    {
        uri.fragment = std::string(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos)
    {
        uri.query = std::string(rest.substr(question));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//")
    {
        uri.hasAuthority = true;
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        uri.authority = std::string(authority);
        // The last '@' ends the user part, so "a@b@host" has the host "host".
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view host = authority;
        // A bracketed IPv6 address holds colons itself, so the port is looked for only behind the
        // ']': "[::1]:80" leaves ":80".
        if (!authority.empty() && authority.front() == '[')
        {
            const size_t close = authority.find(']');
            if (close == std::string_view::npos)
            {
                error = "Invalid URI: the hostname could not be parsed.";
                return std::nullopt;
            }
            host = authority.substr(0, close + 1);
            authority.remove_prefix(close + 1);
        }
        else
        {
            const size_t colon = authority.find(':');
            host = authority.substr(0, colon);
            authority = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        }
        // What is left here must be a colon and one to five digits. The || tests digits before
        // std::stoul runs, which would throw on empty or non-numeric text; "host:" and
        // "host:65536" are both refused.
        if (!authority.empty())
        {
            const std::string_view port = authority.substr(1);
            bool digits = !port.empty() && port.size() <= 5;
            for (char c : port)
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (authority.front() != ':' || !digits || std::stoul(std::string(port)) > 65535)
            {
                error = "Invalid URI: invalid port specified.";
                return std::nullopt;
            }
            uri.port = std::string(port);
        }
        bool validHost = host.empty() ? uri.scheme == "file" : true;
        if (host.empty() || host.front() != '[')
            for (char c : host)
                validHost = validHost && IsHostChar(c);
        if (!validHost)
        {
            error = "Invalid URI: the hostname could not be parsed.";
            return std::nullopt;
        }
        uri.host = Lower(host);
    }
    uri.path = std::string(rest);
    return uri;
}

// Compares the port as text, so "080" is not taken for port 80. The scheme must already be in
// lower case.
bool IsDefaultPort(const Uri& uri)
{
    return (uri.scheme == "http" && uri.port == "80") || (uri.scheme == "https" && uri.port == "443") ||
           (uri.scheme == "ftp" && uri.port == "21");
}

// Characters a normalised URI keeps as they are; every other byte is escaped.
bool IsUriChar(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    // '%' is in the list so that an existing escape is not escaped again: "%20" stays "%20".
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

// Works on single bytes: a space becomes "%20" and the UTF-8 pair C3 A9 becomes "%C3%A9". A
// backslash becomes a slash.
std::string Escape(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUriChar(byte))
            escaped += c;
        else if (c == '\\')
            escaped += '/';
        else
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

// The path with its dot segments removed, as an absolute URI gives it.
std::string AbsolutePath(const Uri& uri)
{
    std::string path = Escape(uri.path);
    if (uri.hasAuthority && path.empty())
        return "/";
    if (!uri.hasAuthority)
    {
        // A path that begins with "//" (a backslash becomes a slash) would be read again as an
        // authority; "/." in front keeps it a path, and a URI without authority keeps its dots.
        if (path.rfind("//", 0) == 0)
            path.insert(0, "/.");
        return path;
    }
    // A leading "/." keeps a path starting with "//" from reading as an authority; the dot goes with
    // the other dot segments.
    if (path.front() == '/')
        path.insert(0, "/.");
    const core::string resolved = ResolveUrlReference(core::string("x://h", kMemString),
                                                      core::string(path.data(), path.size(), kMemString));
    return std::string(resolved.c_str() + 5);
}

std::string AbsoluteUri(const Uri& uri)
{
    std::string text = uri.scheme + ":";
    if (uri.hasAuthority)
    {
        text += "//";
        if (const size_t at = uri.authority.rfind('@'); at != std::string::npos)
            text += uri.authority.substr(0, at + 1);
        text += uri.host;
        if (!uri.port.empty() && !IsDefaultPort(uri))
            text += ":" + uri.port;
    }
    return text + AbsolutePath(uri) + Escape(uri.query) + Escape(uri.fragment);
}

std::string Decoded(const std::string& text)
{
    // Decoding would also turn '+' into a space, so text without an escape is returned untouched:
    // "a+b" stays "a+b".
    if (text.find('%') == std::string::npos)
        return text;
    return QuarnEngine::UrlTranscoder::DecodeUtf8(text);
}

bool IsLoopback(const std::string& host)
{
    return host.empty() || host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// The URI string of the made URL: u parsed from t, schemeAdded when a scheme or base was added.
std::string UriString(const Uri& u, const std::string& t, bool schemeAdded)
{
    if (u.scheme == "file")
    {
        if (!u.hasAuthority || IsLoopback(u.host))
        {
            std::string path = Decoded(AbsolutePath(u));
            if (path.empty() || path.front() != '/')
                path.insert(0, "/");
            return "file://" + path;
        }
        return u.text;
    }
    const size_t schemeLength = u.scheme.size();
    // t[schemeLength + 1] is the character after the scheme's colon, and the size test keeps that
    // index inside the text. It means this only while t itself begins with the scheme of u, hence
    // the test of schemeAdded.
    if (!schemeAdded && t.size() >= schemeLength + 2 && t[schemeLength + 1] != '/')
    {
        if (u.scheme == kArchiveScheme)
        {
            std::string path = Decoded(u.path);
            if (path.rfind("file:", 0) == 0 && path.size() > 6 && path[6] != '/')
                path = "file://" + path.substr(5);
            return u.scheme + ":" + path;
        }
        return u.scheme + ":" + u.path + u.query + u.fragment;
    }
    if (t.find('%') == std::string::npos)
        return AbsoluteUri(u);
    return u.text;
}

ScriptRuntime::Ref<System::Text::RegularExpressions::Regex> DomainRegex()
{
    // Built on the first call, then reused.
    if (WebRequestUtils::domainRegex.IsNull())
        WebRequestUtils::domainRegex =
            ScriptRuntime::New<System::Text::RegularExpressions::Regex>(System::String::FromUtf8(kDomainPattern));
    return WebRequestUtils::domainRegex;
}
} // namespace WebRequestUtilsCpp

ScriptRuntime::Ref<System::String> WebRequestUtils::RedirectTo(ScriptRuntime::Ref<System::String> baseUri,
                                                               ScriptRuntime::Ref<System::String> redirectUri)
{
    if (redirectUri.IsNull())
        ScriptRuntime::ThrowArgumentNull("redirectUri");
    const core::string redirect = WebRequestUtilsCpp::TextOf(redirectUri);
    // An absolute location needs no base; resolving it alone removes its dot segments.
    if (HasUrlScheme(redirect))
        return System::String::FromUtf8(ResolveUrlReference(redirect, redirect).c_str());
    if (baseUri.IsNull())
        ScriptRuntime::ThrowArgumentNull("baseUri");
    const core::string base = WebRequestUtilsCpp::TextOf(baseUri);
    if (!HasUrlScheme(base))
        ScriptRuntime::RaiseNew<System::FormatException>(
            "Invalid URI: the base of a redirect is not an absolute URI: " + baseUri->ToUtf8());
    return System::String::FromUtf8(ResolveUrlReference(base, redirect).c_str());
}

ScriptRuntime::Ref<System::String> WebRequestUtils::MakeInitialUrl(ScriptRuntime::Ref<System::String> targetUrl,
                                                                   ScriptRuntime::Ref<System::String> localUrl)
{
    using namespace WebRequestUtilsCpp;
    if (System::String::IsNullOrEmpty(targetUrl.Get()))
        return System::String::Empty();
    std::string t = targetUrl->ToUtf8();
    const std::string base = localUrl.IsNull() ? std::string(kLocalBase) : localUrl->ToUtf8();
    std::string ignored;
    // Parsed before the kind of target is known, so a bad base raises even when the target is
    // absolute. Its scheme is needed for bare host names below.
    const std::optional<Uri> local = ParseAbsolute(base, ignored);
    if (!local)
        ScriptRuntime::RaiseNew<System::FormatException>("Invalid URI: the local base is not an absolute URI: " + base);
    const auto resolve = [&base](const std::string& reference, std::string& error)
    {
        // A reference naming a scheme stands alone: it resolves only when it parses.
        if (SchemeLength(reference) > 0)
            return ParseAbsolute(reference, error);
        const core::string target = ResolveUrlReference(core::string(base.data(), base.size(), kMemString),
                                                        core::string(reference.data(), reference.size(), kMemString));
        return ParseAbsolute(std::string_view(target.c_str(), target.size()), error);
    };

    std::optional<Uri> uri;
    bool schemeAdded = false;
    std::string error;
    // This also takes in "//host/a", which gets only its scheme from the base.
    if (t.front() == '/')
    {
        uri = resolve(t, error);
        schemeAdded = true;
    }
    const std::string hostPart = t.substr(0, t.find_first_of("/?#"));
    if (!uri && hostPart.size() <= kLongestHostAndPort && DomainRegex()->IsMatch(System::String::FromUtf8(hostPart)))
    {
        t = local->scheme + "://" + t;
        schemeAdded = true;
    }
    std::string firstError;
    if (!uri && t.front() != '.')
        uri = ParseAbsolute(t, firstError);
    if (!uri)
    {
        uri = resolve(t, error);
        schemeAdded = true;
        if (!uri)
            ScriptRuntime::RaiseNew<System::FormatException>(firstError.empty() ? error : firstError);
    }
    return System::String::FromUtf8(UriString(*uri, t, schemeAdded));
}
} // namespace QuarnEngineInternal
