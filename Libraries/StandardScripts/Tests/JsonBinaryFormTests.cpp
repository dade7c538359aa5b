// The document tree's binary form: its bytes, what loading refuses, and saving over files.
#include "Libraries/StandardScripts/Tests/JsonTestSupport.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Convert.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace JsonTests
{
// Saves JSON nodes to their binary form and loads hand-written bytes back, so the layout is pinned
// from both sides. Saved and Loaded pass the bytes through memory streams, and further tests use
// Base64 text and a real file. Broken input is expected to raise an exception whose text starts
// with a given prefix. Loading reads one root value and ignores what follows, which is also why a
// shorter form saved over a longer one still loads.
class JsonBinaryFormTest : public JsonTest
{
};

using namespace Ostrevan;
using ScriptRuntime::New;
using Bytes = std::vector<uint8_t>;

namespace
{
// Copies the stream's content into a plain vector, so that it can be compared directly with a list
// of byte literals.
Bytes Saved(const Ref<JsonNode>& node)
{
    Ref<System::IO::MemoryStream> stream = New<System::IO::MemoryStream>();
    node->SaveToStream(stream);
    Ref<System::Array<uint8_t>> array = stream->ToArray();
    return Bytes(array->Data(), array->Data() + array->Length());
}

Ref<JsonNode> Loaded(const Bytes& bytes)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return JsonNode::LoadFromStream(New<System::IO::MemoryStream>(array));
}
} // namespace

TEST_F(JsonBinaryFormTest, SavedBytesAreTheGoldenOnesWhenEachKindIsSaved)
{
    Ref<JsonObject> pair = New<JsonObject>();
    pair->Add(Text("a"), JsonNode::From(1));
    Ref<JsonArray> list = New<JsonArray>();
    list->Add(JsonNode::From(true));
    // A null reference is stored as a JSON null, which shows up as the final byte 5 in the array
    // case.
    list->Add(nullptr);
    struct Case
    {
        const char* name;
        Ref<JsonNode> node;
        Bytes bytes;
    };
    // Each value starts with a tag: 1 array, 2 object, 3 string, 4 number, 5 null, 6 bool.
    // Containers follow it with a four-byte little-endian count. In the object case, 1 0 0 0 is
    // one member, 1 'a' is its key (length, then text, with no tag), and 4 starts a number whose
    // eight bytes are the double 1.0, lowest byte first. String lengths count UTF-8 bytes, so "é"
    // has length 2.
    const Case cases[] = {
        {"empty object", New<JsonObject>(), {2, 0, 0, 0, 0}},
        {"null", New<JsonNull>(), {5}},
        {"true", JsonNode::From(true), {6, 1}},
        {"abc", JsonNode::From(Text("abc")), {3, 3, 'a', 'b', 'c'}},
        {"one", JsonNode::From(1), {4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"object", pair, {2, 1, 0, 0, 0, 1, 'a', 4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"array", list, {1, 2, 0, 0, 0, 6, 1, 5}},
        {"e acute", JsonNode::From(Text("é")), {3, 2, 0xC3, 0xA9}},
        {"placeholder", New<JsonObject>()->get_Item(Text("x")), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Saved(c.node), c.bytes);
        // The placeholder writes nothing at all, and empty data cannot be loaded: it raises the
        // end-of-stream error.
        if (!c.bytes.empty())
        {
            EXPECT_EQ(Compact(Loaded(c.bytes)), Compact(c.node));
        }
    }
    Bytes long200 = Saved(JsonNode::From(Text(std::string(200, 'x'))));
    // Lengths are written seven bits at a time, lowest first, with the top bit set while more
    // follow: 200 gives 0x48 | 0x80 = 0xC8, then 200 >> 7 = 1.
    EXPECT_EQ(Bytes(long200.begin(), long200.begin() + 3), (Bytes{3, 0xC8, 0x01}));
    EXPECT_EQ(Utf8(pair->SaveToBase64()), "AgEAAAABYQQAAAAAAADwPw==");
    EXPECT_EQ(Compact(JsonNode::LoadFromBase64(Text("AgEAAAABYQQAAAAAAADwPw=="))), R"({"a":1})");
}

TEST_F(JsonBinaryFormTest, LoadRaisesWhenDataIsBrokenOrCutShort)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* raised;
    };
    // The length prefixes differ in their fifth byte: 0x07 completes 0x7FFFFFFF, a valid length
    // with too little data behind it, while 0x0F completes 0xFFFFFFFF, which is -1 and raises the
    // negative-length error. The huge count has to fail at its first missing element.
    const Case cases[] = {
        {"tag 7", {7}, "System.Exception: Error deserializing JSON. Unknown tag: 7"},
        {"tag 0", {0}, "System.Exception: Error deserializing JSON. Unknown tag: 0"},
        {"tag 255 inside an array", {1, 1, 0, 0, 0, 255}, "System.Exception: Error deserializing JSON. Unknown tag: 255"},
        {"nothing", {}, "System.IO.EndOfStreamException"},
        {"count cut short", {1, 1, 0}, "System.IO.EndOfStreamException"},
        {"missing element", {1, 2, 0, 0, 0, 5}, "System.IO.EndOfStreamException"},
        {"huge count, no elements", {1, 0xFF, 0xFF, 0xFF, 0x7F}, "System.IO.EndOfStreamException"},
        {"string longer than the data", {3, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}, "System.IO.EndOfStreamException"},
        {"prefix over five bytes", {3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, "System.FormatException"},
        {"negative length", {3, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, "System.IO.IOException"},
        {"number cut short", {4, 0, 0, 0}, "System.IO.EndOfStreamException"},
        {"key cut short", {2, 1, 0, 0, 0, 3, 'a'}, "System.IO.EndOfStreamException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string raised = RaisedBy([&] { Loaded(c.bytes); });
        // rfind with position 0 matches only at the start, so the rest of the message is free to
        // vary.
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
    }
    EXPECT_EQ(RaisedBy([] { JsonNode::LoadFromBase64(Text("not base64!")); }).rfind("System.FormatException", 0), 0u);
}

TEST_F(JsonBinaryFormTest, LoadKeepsWhatTheFormSaysWhenKeysRepeatAreEmptyOrBytesFollow)
{
    // a=1, a=2 (replaces in place), ""=null (a fresh key), then trailing bytes that are never read.
    const Bytes bytes = {2, 3, 0, 0, 0, 1, 'a', 6, 1, 1, 'a', 6, 0, 0, 5, 0xEE, 0xEE};
    Ref<JsonNode> loaded = Loaded(bytes);
    // Three members are declared but two remain, because the second "a" overwrites the first and
    // keeps position 0.
    ASSERT_EQ(loaded->get_Count(), 2);
    EXPECT_EQ(Compact(loaded->get_Item(0)), "false");
    EXPECT_EQ(Compact(loaded->get_Item(Text("a"))), "false");
    Ref<JsonObject> object = loaded->get_AsObject();
    int index = 0;
    for (const auto& member : object->GetMembers())
    {
        if (index++ == 1)
        {
            // The empty key was replaced on loading by a generated one of 36 characters.
            EXPECT_EQ(member.get_Key()->GetLength(), 36);
        }
    }
    EXPECT_EQ(Compact(Loaded({6, 7})), "true"); // any non-zero byte is true
}

TEST_F(JsonBinaryFormTest, SaveToFileLeavesTheOldTailWhenTheFileHeldALongerForm)
{
    // The process id keeps parallel runs apart. Nothing here creates the nested folder, so
    // SaveToFile has to do it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("json-binary-" + std::to_string(::getpid())) / "nested";
    const Ref<System::String> path = Text((folder / "tree.bin").string());
    Ref<JsonArray> longer = New<JsonArray>();
    for (int i = 0; i < 10; ++i)
        longer->Add(JsonNode::From(i));
    longer->SaveToFile(path);
    // The ten numbers take 5 + 10 * 9 = 95 bytes and the object saved next only 10. An unchanged
    // size shows that the file is overwritten from the start and not cut.
    const auto longSize = std::filesystem::file_size(folder / "tree.bin");
    Ref<JsonObject> shorter = New<JsonObject>();
    shorter->Add(Text("k"), JsonNode::From(Text("v")));
    shorter->SaveToFile(path);
    EXPECT_EQ(std::filesystem::file_size(folder / "tree.bin"), longSize);
    EXPECT_EQ(Compact(JsonNode::LoadFromFile(path)), R"({"k":"v"})");
    EXPECT_EQ(RaisedBy([&] { JsonNode::LoadFromFile(Text((folder / "missing.bin").string())); })
                  .rfind("System.IO.FileNotFoundException", 0),
              0u);
    // Removes the per-process folder, one level above "nested", so nothing stays behind in the
    // temporary directory.
    std::filesystem::remove_all(folder.parent_path());
}

TEST_F(JsonBinaryFormTest, SaveRaisesWhenStringCannotBeEncoded)
{
    EXPECT_EQ(RaisedBy([] { New<JsonString>(Ref<System::String>())->SaveToBase64(); }).rfind("System.ArgumentNullException", 0), 0u);
    // A high surrogate without its partner has no UTF-8 form. The length is given explicitly below
    // because this array has no terminating zero.
    const char16_t lone[] = {u'a', 0xD800};
    EXPECT_EQ(RaisedBy([&] { JsonNode::From(System::String::New(std::u16string_view(lone, 2)))->SaveToBase64(); })
                  .rfind("System.Text.EncoderFallbackException", 0),
              0u);
}
} // namespace JsonTests
