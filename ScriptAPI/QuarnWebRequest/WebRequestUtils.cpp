#include "ScriptAPI/QuarnWebRequest/WebRequestUtils.h"

#include "Runtime/Utilities/UrlReference.h"

#include <string>

namespace QuarnEngineInternal
{
namespace WebRequestUtilsCpp
{
core::string TextOf(const ScriptRuntime::Ref<System::String>& text)
{
    const std::string bytes = text->ToUtf8();
    return core::string(bytes.data(), bytes.size(), kMemString);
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
} // namespace QuarnEngineInternal
