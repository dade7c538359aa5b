// JsonNode.LoadFromStream on any bytes: it gives a tree or raises only what the binary form's reader
// says (an unknown tag, data cut short, a bad length prefix), never allocating more than the bytes can
// hold. A tree it loads saves and loads again, and from then on saves to the same bytes (the first load
// may replace malformed UTF-8 and give empty keys fresh random ones).
#include "Libraries/StandardScripts/Json/JsonNode.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Stream.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/JsonFuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace JsonNodeLoadFromStreamFuzz
{
using Ostrevan::JsonNode;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

Ref<JsonNode> Load(const uint8_t* data, size_t size)
{
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    return JsonNode::LoadFromStream(New<System::IO::MemoryStream>(bytes));
}

std::vector<uint8_t> Save(JsonNode& tree)
{
    Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>();
    tree.SaveToStream(stream);
    Ref<System::Array<uint8_t>> bytes = stream->ToArray();
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
}
} // namespace JsonNodeLoadFromStreamFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace JsonNodeLoadFromStreamFuzz;
    JsonFuzzSupport::StartOnce();
    {
        Ref<JsonNode> tree;
        try
        {
            tree = Load(data, size);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            const std::string raised = JsonFuzzSupport::ClassNameOf(e);
            FUZZ_CHECK(raised == "System.Exception" || raised == "System.IO.EndOfStreamException" ||
                       raised == "System.FormatException" || raised == "System.IO.IOException");
        }
        if (!tree.IsNull())
        {
            tree->ToString();
            const std::vector<uint8_t> first = Save(*tree);
            Ref<JsonNode> again = Load(first.data(), first.size());
            const std::vector<uint8_t> second = Save(*again);
            Ref<JsonNode> third = Load(second.data(), second.size());
            FUZZ_CHECK(Save(*third) == second);
        }
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace JsonNodeLoadFromStreamFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    JsonFuzzSupport::StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    // The binary form the tree itself saves, then inputs at the reader's edges.
    Ref<JsonNode> tree = JsonNode::Parse(System::String::FromUtf8(
        R"({"level":"gap","joints":[{"x":1.5,"y":-2},{"fixed":true}],"note":null,"text":"é"})"));
    using SerializeFuzzSeeds::Bytes;
    const std::pair<const char*, Bytes> seeds[] = {
        {"seed-saved", Save(*tree)},
        {"seed-unknown-tag", Bytes{1, 2, 0, 0, 0, 5, 9}},
        {"seed-huge-count", Bytes{1, 0xFF, 0xFF, 0xFF, 0x7F, 5}},
        {"seed-long-string-prefix", Bytes{3, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
        {"seed-repeated-and-empty-keys", Bytes{2, 3, 0, 0, 0, 1, 'a', 6, 1, 1, 'a', 6, 0, 0, 5, 0xEE}},
        {"seed-bad-utf8", Bytes{3, 2, 0xC3, 0x28}},
    };
    bool ok = true;
    for (const auto& [name, bytes] : seeds)
        ok = SerializeFuzzSeeds::WriteSeed(folder, name, bytes) && ok;
    return ok ? 0 : 1;
}
#endif
