// CompactJson.Deserialize on any text (the input as UTF-8): it gives a value or null, raising nothing but
// FormatException for a broken \u escape; whatever it reads, the writer writes, and that text reads back
// to a value again (never null) whose text is stable from the second round on (the first round may turn
// -0 and the infinities, which the reader takes for integers, into 0).
#include "Libraries/StandardScripts/Json/CompactJson.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/JsonFuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Ostrevan::CompactJson;
    using ScriptRuntime::Ref;
    JsonFuzzSupport::StartOnce();
    {
        Ref<System::Object> value;
        bool read = false;
        try
        {
            value = CompactJson::Deserialize(JsonFuzzSupport::TextOf(data, size));
            read = true;
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            FUZZ_CHECK(JsonFuzzSupport::ClassNameOf(e) == "System.FormatException");
        }
        if (read && !value.IsNull())
        {
            Ref<System::String> first = CompactJson::Serialize(value);
            Ref<System::Object> again = CompactJson::Deserialize(first);
            FUZZ_CHECK(!again.IsNull());
            Ref<System::String> second = CompactJson::Serialize(again);
            Ref<System::String> third = CompactJson::Serialize(CompactJson::Deserialize(second));
            FUZZ_CHECK(second->ToUtf8() == third->ToUtf8());
        }
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using Ostrevan::CompactJson;
    LLVMFuzzerInitialize(&argc, &argv);
    JsonFuzzSupport::StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    // Text the writer itself produces, from a document with every kind, then inputs at the reader's edges.
    const std::string written = CompactJson::Serialize(CompactJson::Deserialize(System::String::FromUtf8(
                                                           R"({"name":"bridge","links":[1,-2,3.25,1.0E+21],)"
                                                           R"("open":true,"shut":false,"none":null,"text":"\u00e9\n\"q\""})")))
                                    ->ToUtf8();
    const std::pair<const char*, std::string> seeds[] = {
        {"seed-written", written},
        {"seed-lenient", "[1 2,,3, true ,\"a\\qb\",]"},
        {"seed-broken-escape", "[\"\\u12G4\"]"},
        {"seed-cut-short", "{\"a\":[1,2"},
        {"seed-deep", std::string(1001, '[') + std::string(1001, ']')},
        {"seed-numbers", "[1e5,-0,1.5e3,9223372036854775808,1.7976931348623157E+309]"},
    };
    bool ok = true;
    for (const auto& [name, text] : seeds)
        ok = SerializeFuzzSeeds::WriteSeed(folder, name, SerializeFuzzSeeds::Bytes(text.begin(), text.end())) && ok;
    return ok ? 0 : 1;
}
#endif
