/*
 * Builds the download object for a URI, repairing the text of file URIs first and passing other
 * schemes on unchanged.
 */
#include "Libraries/StandardScripts/Utilities/WebUtility.h"

#include <string>

namespace Ostrevan
{
namespace WebUtilityCpp
{
constexpr size_t kAfterScheme = 5; // "file:"
constexpr const char* kFileAuthority = "//";

bool IsFileUri(const std::string& text)
{
    if (text.size() < kAfterScheme)
        return false;
    // Lower-cases a copy, so "FILE:/a" is recognised and keeps its capitals in the download.
    std::string scheme = text.substr(0, kAfterScheme);
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return scheme == "file:";
}
} // namespace WebUtilityCpp

ScriptRuntime::Ref<QuarnEngine::WWW> WebUtility::CreateWww(ScriptRuntime::Ref<System::String> uri)
{
    if (uri.IsNull())
        ScriptRuntime::ThrowNullReference("The URI of a download is null.");
    std::string text = uri->ToUtf8();
    if (WebUtilityCpp::IsFileUri(text) && text.compare(WebUtilityCpp::kAfterScheme, 2, WebUtilityCpp::kFileAuthority) != 0)
        text.insert(WebUtilityCpp::kAfterScheme, WebUtilityCpp::kFileAuthority);
    return ScriptRuntime::New<QuarnEngine::WWW>(System::String::FromUtf8(text));
}
} // namespace Ostrevan
