// JsonNode.Parse on any text (the input as UTF-8): it gives a tree or null, raising only its two parse
// errors (System.Exception) and the escape errors (index, range, format). A tree's compact text parses
// back to the same text, and its binary form loads back to the same tree (unless a text holds an unpaired
// surrogate, which the binary writer refuses).
#include "Libraries/StandardScripts/Json/JsonNode.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/JsonFuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Ostrevan::JsonNode;
    using ScriptRuntime::Ref;
    JsonFuzzSupport::StartOnce();
    {
        Ref<JsonNode> tree;
        try
        {
            tree = JsonNode::Parse(JsonFuzzSupport::TextOf(data, size));
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            const std::string raised = JsonFuzzSupport::ClassNameOf(e);
            FUZZ_CHECK(raised == "System.Exception" || raised == "System.IndexOutOfRangeException" ||
                       raised == "System.ArgumentOutOfRangeException" || raised == "System.FormatException");
        }
        if (!tree.IsNull())
        {
            const std::string text = tree->ToString()->ToUtf8();
            Ref<JsonNode> again = JsonNode::Parse(tree->ToString());
            FUZZ_CHECK(!again.IsNull() && again->ToString()->ToUtf8() == text);
            tree->ToString(System::String::FromUtf8("\t"));
            try
            {
                Ref<JsonNode> loaded = JsonNode::LoadFromBase64(tree->SaveToBase64());
                FUZZ_CHECK(loaded->ToString()->ToUtf8() == text);
            }
            catch (const ScriptRuntime::ManagedException& e)
            {
                FUZZ_CHECK(JsonFuzzSupport::ClassNameOf(e) == "System.Text.EncoderFallbackException");
            }
        }
    }
    ScriptRuntime::DrainDeferredReleases();
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Libraries/StandardScripts/Json/JsonObject.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using Ostrevan::JsonNode;
    using ScriptRuntime::Ref;
    LLVMFuzzerInitialize(&argc, &argv);
    JsonFuzzSupport::StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    // The tree's own text forms of a document with every kind, then lenient and broken inputs.
    Ref<JsonNode> tree = JsonNode::Parse(System::String::FromUtf8(
        R"({"level":"gap","joints":[{"x":1.5,"y":-2},{"x":1E+21,"fixed":true}],"note":null,"text":"\u0001\t\"é"})"));
    const std::pair<const char*, std::string> seeds[] = {
        {"seed-compact", tree->ToString()->ToUtf8()},
        {"seed-indented", tree->ToString(System::String::FromUtf8("  "))->ToUtf8()},
        {"seed-lenient", "{ key : TRUE, other: abc, [1\\,2], \"x\" }[3]"},
        {"seed-too-many-closing", "[1]]"},
        {"seed-open-quote", "[\"open"},
        {"seed-escapes", "[\"\\u00e9\\b\\f\\n\\r\\t\\/\\q\\u12\"]"},
    };
    bool ok = true;
    for (const auto& [name, text] : seeds)
        ok = SerializeFuzzSeeds::WriteSeed(folder, name, SerializeFuzzSeeds::Bytes(text.begin(), text.end())) && ok;
    return ok ? 0 : 1;
}
#endif
