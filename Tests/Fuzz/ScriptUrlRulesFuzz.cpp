// The web request URL rules on any text: the percent decoding never grows its input and leaves text
// without '%' or '+' as it is; the initial URL is made or refused with FormatException, nothing else,
// and a made URL is made again unchanged when neither it nor its text holds an escape; the content type's character set
// holds no ';' and no surrounding quotes.
#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"
#include "ScriptAPI/QuarnWebRequest/UrlTranscoder.h"
#include "ScriptAPI/QuarnWebRequest/WebRequestUtils.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptRuntime::Ref;
    using QuarnEngineInternal::WebRequestUtils;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    {
        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        const std::string decoded = QuarnEngine::UrlTranscoder::DecodeBytes(bytes);
        FUZZ_CHECK(decoded.size() <= size);
        if (bytes.find_first_of("%+") == std::string_view::npos)
            FUZZ_CHECK(decoded == bytes);

        Ref<System::String> text = System::String::FromUtf8(std::string(bytes));
        Ref<System::String> base = System::String::FromUtf8(WebRequestUtils::kLocalBase);
        try
        {
            Ref<System::String> url = WebRequestUtils::MakeInitialUrl(text, base);
            FUZZ_CHECK(!url.IsNull());
            const std::string made = url->ToUtf8();
            // Decoded escapes may form new delimiters, so only a text that held none is made again.
            if (!made.empty() && bytes.find('%') == std::string_view::npos && made.find('%') == std::string::npos &&
                made.rfind("file:", 0) != 0)
                FUZZ_CHECK(WebRequestUtils::MakeInitialUrl(url, base)->ToUtf8() == made);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            FUZZ_CHECK(e.Is<System::FormatException>());
        }

        const std::string charset = QuarnEngine::Networking::DownloadHandler::CharsetOf(std::string(bytes));
        FUZZ_CHECK(charset.find(';') == std::string::npos);
        FUZZ_CHECK(charset.empty() || (charset.front() != '"' && charset.front() != '\''));
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
