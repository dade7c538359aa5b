// A typed number of the settings screens' number field: the input is the typed text (UTF-8, bad bytes as
// U+FFFD). The parse accepts exactly an optional leading sign, digits and at most one decimal point with
// at least one digit; what it accepts formats and parses back to a text that parses again.
#include "Game/Localization/CultureSource.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cmath>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Brenvik::CultureSource;
    using ScriptRuntime::Ref;
    GameFuzzSupport::StartOnce();
    const Ref<System::String> text = System::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    bool plain = text->GetLength() > 0;
    bool digit = false;
    bool point = false;
    const std::u16string_view view = text->View();
    for (size_t i = 0; i < view.size() && plain; ++i)
    {
        const char16_t c = view[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (!((c == u'-' || c == u'+') && i == 0))
            plain = false;
    }
    float value = 0.0f;
    const bool parsed = CultureSource::TryParseNumber(text, ScriptRuntime::Out<float>(value));
    FUZZ_CHECK(parsed == (plain && digit));
    if (parsed && std::isfinite(value))
    {
        float again = 0.0f;
        Ref<System::String> shown = CultureSource::FormatNumber(value, System::String::FromUtf8("F2"));
        FUZZ_CHECK(CultureSource::TryParseNumber(shown, ScriptRuntime::Out<float>(again)));
    }
    return 0;
}
