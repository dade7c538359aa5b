// System.Convert's strict Base64 on any text (the input's bytes as Latin-1 characters): it decodes or
// raises FormatException, nothing else; what it decodes has the length the significant characters give,
// and the bytes of the input encode and decode back to themselves.
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ScriptRuntime::Ref;
    static const bool s_Started = ScriptRuntime::Initialize();
    (void)s_Started;
    {
        std::u16string text(data, data + size);
        size_t significant = 0, padding = 0;
        for (char16_t c : text)
        {
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                ++significant;
            padding += c == u'=' ? 1 : 0;
        }
        try
        {
            Ref<System::Array<uint8_t>> decoded = System::Convert::FromBase64String(System::String::New(text));
            FUZZ_CHECK(significant % 4 == 0 && padding <= 2);
            FUZZ_CHECK(static_cast<size_t>(decoded->Length()) == significant / 4 * 3 - padding);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            FUZZ_CHECK(e.Is<System::FormatException>());
        }

        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size));
        if (size > 0)
            std::memcpy(bytes->Data(), data, size);
        Ref<System::String> encoded = System::Convert::ToBase64String(bytes);
        FUZZ_CHECK(static_cast<size_t>(encoded->GetLength()) == (size + 2) / 3 * 4);
        Ref<System::Array<uint8_t>> back = System::Convert::FromBase64String(encoded);
        FUZZ_CHECK(back->Length() == bytes->Length() && std::memcmp(back->Data(), data, size) == 0);
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}
