#pragma once
// QuarnEngineInternal.WebRequestUtils: the URL rules of web requests. MakeInitialUrl turns the text a
// script gives a request into the URL it is sent to; the engine resolves every redirect it follows
// through RedirectTo (on a background worker attached to the script runtime).
#include "StandIns/ScriptRuntime/Regex.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngineInternal
{
class WebRequestUtils final : public System::Object
{
    SCRIPT_CLASS(WebRequestUtils, System::Object)

public:
    // The absolute URL a redirect's "Location" names: an absolute location stands alone, a relative one
    // is resolved against baseUri (RFC 3986, section 5.2). A null argument raises
    // ArgumentNullException, a relative location against a base that is not absolute FormatException.
    static ScriptRuntime::Ref<System::String> RedirectTo(ScriptRuntime::Ref<System::String> baseUri,
                                                         ScriptRuntime::Ref<System::String> redirectUri);

    // The URL a request is sent to: empty for null or empty; a text starting with '/' resolved against
    // the local base, a bare dotted host name given the base's scheme, a local file URL with its path
    // unescaped, an escaped URL ('%') as written, any other absolute URL normalised (lower-case scheme
    // and host, no default port, dot segments removed, unsafe characters escaped), anything else
    // resolved against the local base. A text that neither parses nor resolves raises the
    // UriFormatException of its parse.
    static ScriptRuntime::Ref<System::String> MakeInitialUrl(ScriptRuntime::Ref<System::String> targetUrl,
                                                             ScriptRuntime::Ref<System::String> localUrl);

    // The local base of relative request URLs.
    SCRIPT_HIDDEN static constexpr const char* kLocalBase = "http://localhost/";

    // The part of a URL before its first '/', '?' or '#' when that is a dotted host name with an
    // optional port (so the URL names no scheme).
    static inline ScriptRuntime::Ref<System::Text::RegularExpressions::Regex> domainRegex;
};
} // namespace QuarnEngineInternal
