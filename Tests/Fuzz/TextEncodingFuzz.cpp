// The script runtime's UTF-8 encoding on any bytes, both ways: the input as UTF-8 for the decoders and
// as UTF-16 code units for the encoders. Checks that the replacing forms never raise and give well-formed
// results, that the strict forms raise exactly when the checked decoder (or the surrogate check) finds a
// fault and otherwise agree with the replacing forms, and that well-formed text round-trips.
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/Utf.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <functional>
#include <string>

namespace TextEncodingFuzz
{
bool RaisesFallback(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        FUZZ_CHECK(e.Is<System::Text::DecoderFallbackException>() || e.Is<System::Text::EncoderFallbackException>());
        return true;
    }
    return false;
}
} // namespace TextEncodingFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextEncodingFuzz;
    using ScriptRuntime::Ref;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    {
        Ref<System::Text::Encoding> replacing = System::Text::Encoding::get_UTF8();
        Ref<System::Text::Encoding> strict = ScriptRuntime::New<System::Text::UTF8Encoding>(false, true);

        const std::string_view bytes(reinterpret_cast<const char*>(data), size);
        const bool wellFormed = ScriptRuntime::CountUtf16FromUtf8(bytes.data(), bytes.size()) >= 0;
        Ref<System::String> replaced = replacing->Decode(bytes);
        FUZZ_CHECK(replaced->GetLength() <= static_cast<int32_t>(size));
        // What the replacing decoder gives always encodes strictly (it never makes a lone surrogate).
        const std::string reencoded = strict->Encode(replaced->View());
        if (wellFormed)
            FUZZ_CHECK(reencoded == bytes);
        Ref<System::String> strictText;
        FUZZ_CHECK(RaisesFallback([&] { strictText = strict->Decode(bytes); }) == !wellFormed);
        if (wellFormed)
            FUZZ_CHECK(strictText->View() == replaced->View());

        std::u16string units(size / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        const bool paired = ScriptRuntime::FindUnpairedSurrogate(units.data(), units.size()) < 0;
        const std::string encoded = replacing->Encode(units);
        FUZZ_CHECK(encoded.size() <= units.size() * 3);
        FUZZ_CHECK(ScriptRuntime::CountUtf16FromUtf8(encoded.data(), encoded.size()) >= 0);
        FUZZ_CHECK(RaisesFallback([&] { strict->Encode(units); }) == !paired);
        if (paired)
            FUZZ_CHECK(strict->Decode(encoded)->View() == units);
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
