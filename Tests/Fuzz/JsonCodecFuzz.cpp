// The toolkit's small JSON codec on any text (each byte pair one UTF-16 unit, so every unit and
// unpaired surrogates arrive): decoding raises nothing but FormatException, a failed decode keeps an
// error position inside the text and an excerpt of it, and what was decoded encodes to a text that
// decodes and encodes to the same text again, unless it holds an unpaired surrogate, whose escape the
// decoder refuses with a FormatException.
#include "Libraries/AudioToolkit/JsonCodec.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cstdint>
#include <string>

namespace JsonCodecFuzz
{
using OstrevanAudio::JsonCodec;
using ScriptRuntime::Ref;

// The units of the text's \\u escapes, the escaped backslashes skipped; the writer escapes every
// unit outside printable ASCII, so a surrogate of the value is one of these.
bool EscapesAnUnpairedSurrogate(std::u16string_view text)
{
    bool afterHigh = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        int32_t unit = -1;
        if (text[i] == u'\\' && i + 1 < text.size())
        {
            if (text[i + 1] == u'u' && i + 5 < text.size())
                unit = std::stoi(std::string(text.begin() + i + 2, text.begin() + i + 6), nullptr, 16);
            i += unit >= 0 ? 5 : 1;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if ((afterHigh && !low) || (low && !afterHigh))
            return true;
        afterHigh = high;
    }
    return afterHigh;
}

void Check(const Ref<System::String>& text)
{
    Ref<System::Object> value;
    try
    {
        value = JsonCodec::Decode(text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>());
        return;
    }
    if (!JsonCodec::DecodeSucceeded())
    {
        FUZZ_CHECK(value.IsNull());
        FUZZ_CHECK(JsonCodec::LastErrorPosition() >= 0 && JsonCodec::LastErrorPosition() <= static_cast<int32_t>(text->View().size()));
        FUZZ_CHECK(static_cast<int32_t>(JsonCodec::LastErrorExcerpt()->View().size()) <= JsonCodec::kExcerptBefore + JsonCodec::kExcerptAfter + 1);
        return;
    }
    const Ref<System::String> written = JsonCodec::Encode(value);
    FUZZ_CHECK(!written.IsNull());
    Ref<System::Object> decoded;
    try
    {
        decoded = JsonCodec::Decode(written);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::FormatException>() && EscapesAnUnpairedSurrogate(written->View()));
        return;
    }
    FUZZ_CHECK(!EscapesAnUnpairedSurrogate(written->View()));
    const Ref<System::String> again = JsonCodec::Encode(decoded);
    FUZZ_CHECK(JsonCodec::DecodeSucceeded() && !again.IsNull() && again->View() == written->View());
}
} // namespace JsonCodecFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameFuzzSupport::StartOnce();
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    JsonCodecFuzz::Check(System::String::New(units));
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
