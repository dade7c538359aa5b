// The level document messages' wire form: the scene-node tree (order, shape, any depth, cycles), the
// component fields' byte data, the unused field number, and the level file header's pairs.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
std::string NameOf(const Ref<SceneNodeMessage>& node)
{
    return node->Name.IsNull() ? std::string("<none>") : node->Name->ToUtf8();
}

Ref<SceneNodeMessage> Node(const std::string& name)
{
    Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
    node->Name = Utf8(name);
    return node;
}

// A document whose first node has a chain of children depth nodes deep in all.
Ref<LevelDocumentMessage> Chain(int32_t depth)
{
    Ref<LevelDocumentMessage> document = ScriptRuntime::New<LevelDocumentMessage>();
    Ref<SceneNodeMessage> parent = Node("0");
    document->Nodes->Add(parent);
    for (int32_t i = 1; i < depth; ++i)
    {
        Ref<SceneNodeMessage> child = Node(std::to_string(i));
        parent->Children->Add(child);
        parent = child;
    }
    return document;
}

Ref<System::Array<uint8_t>> Data(std::initializer_list<uint8_t> bytes)
{
    Ref<System::Array<uint8_t>> data = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data->Data());
    return data;
}
} // namespace

TEST(LevelDocumentMessages, SceneTreeIsWrittenDepthFirstAndReadsBackInShapeAndOrder)
{
    Ref<SceneNodeMessage> root = Node("root");
    Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
    component->Name = Utf8("c");
    root->Components->Add(component);
    Ref<SceneNodeMessage> left = Node("left");
    left->Children->Add(Node("leaf"));
    root->Children->Add(left);
    root->Children->Add(Node("right"));
    root->Position = ScriptRuntime::New<Vector3Message>(1.0f, 2.0f, 3.0f);
    const Bytes bytes = Write(root);
    // Name, position, then the component before the children.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x12, 0x04, 'r', 'o', 'o', 't'}));
    EXPECT_EQ(bytes[6], 0x1A) << "position";
    EXPECT_EQ(bytes[6 + 2 + 15], 0x52) << "the component (field 10) before the children";

    Ref<SceneNodeMessage> read = Read<SceneNodeMessage>(bytes);
    ASSERT_EQ(read->Children->Count(), 2);
    EXPECT_EQ(NameOf((*read->Children)[0]), "left");
    EXPECT_EQ(NameOf((*read->Children)[1]), "right");
    ASSERT_EQ((*read->Children)[0]->Children->Count(), 1);
    EXPECT_EQ(NameOf((*(*read->Children)[0]->Children)[0]), "leaf");
    EXPECT_EQ(read->Components->Count(), 1);
    EXPECT_EQ(read->Position->Z, 3.0f);
    EXPECT_TRUE(read->Rotation.IsNull());
}

// A tree may be of any depth: the writer and the reader walk it with stacks of their own, so a deep
// tree neither meets a limit nor runs the native stack out (the sanitizer build would report it).
TEST(LevelDocumentMessages, TreesOfAnyDepthAreWrittenAndReadBackByteEqual)
{
    for (const int32_t depth : {120, 10000})
    {
        SCOPED_TRACE(depth);
        const Bytes bytes = Write(Chain(depth));
        Ref<LevelDocumentMessage> read = Read<LevelDocumentMessage>(bytes);
        ASSERT_EQ(read->Nodes->Count(), 1);
        Ref<SceneNodeMessage> node = (*read->Nodes)[0];
        for (int32_t i = 1; i < depth; ++i)
        {
            ASSERT_EQ(node->Children->Count(), 1) << "depth " << i;
            node = (*node->Children)[0];
            ASSERT_EQ(NameOf(node), std::to_string(i));
        }
        EXPECT_EQ(node->Children->Count(), 0);
        EXPECT_EQ(Write(read), bytes);
    }
}

// A node among its own descendants would be written forever: the writer refuses it with the cycle
// error, at any depth of the cycle; a node that two branches share is no cycle and is written twice.
TEST(LevelDocumentMessages, CyclicTreeIsRefusedByTheWriterWithTheCycleError)
{
    for (const int32_t length : {1, 2, 40})
    {
        SCOPED_TRACE(length);
        Ref<LevelDocumentMessage> document = Chain(length);
        Ref<SceneNodeMessage> first = (*document->Nodes)[0];
        Ref<SceneNodeMessage> last = first;
        while (last->Children->Count() > 0)
            last = (*last->Children)[0];
        last->Children->Add(first);
        try
        {
            Write(document);
            ADD_FAILURE() << "written";
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            auto* failure = raised.As<ModelSerializationException>();
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->get_Kind(), ModelSerializationErrorKind::Cycle);
            EXPECT_EQ(failure->GetMessage()->ToUtf8(), "a scene node contains itself");
        }
        last->Children->Clear(); // the runtime frees counted cycles only when collected
    }
    Ref<SceneNodeMessage> shared = Node("shared");
    Ref<SceneNodeMessage> root = Node("root");
    for (const char* name : {"left", "right"})
    {
        Ref<SceneNodeMessage> branch = Node(name);
        branch->Children->Add(shared);
        root->Children->Add(branch);
    }
    Ref<SceneNodeMessage> read = Read<SceneNodeMessage>(Write(root));
    ASSERT_EQ(read->Children->Count(), 2);
    EXPECT_EQ(NameOf((*(*read->Children)[1]->Children)[0]), "shared");
}

// Hostile nesting 100,000 deep: scene nodes as groups (read whole, each level a node), as groups never
// closed, and as length-delimited children whose innermost claims more than is left (both refused as
// malformed once read down to there), without a crash.
TEST(LevelDocumentMessages, NestingHundredThousandDeepIsReadOrRefusedWithoutACrash)
{
    constexpr int32_t kDepth = 100000;
    Bytes groups(kDepth, 0x5B); // field 11 as a group
    groups.insert(groups.end(), kDepth, 0x5C);
    Ref<SceneNodeMessage> node = Read<SceneNodeMessage>(groups);
    int32_t depth = 0;
    while (node->Children->Count() > 0)
    {
        ASSERT_EQ(node->Children->Count(), 1);
        node = (*node->Children)[0];
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);

    const Bytes unclosed(kDepth, 0x5B);
    EXPECT_EQ(KindRaisedBy([&] { Read<SceneNodeMessage>(unclosed); }), ModelSerializationErrorKind::Malformed);
    // Each child's length counts the levels inside it, so they are found from the innermost out.
    const Bytes innermost = {0x5A, 0x05}; // a child of 5 bytes where none are left
    std::vector<uint64_t> inner(kDepth);
    inner[kDepth - 1] = innermost.size();
    for (int32_t i = kDepth - 1; i > 0; --i)
        inner[i - 1] = 1 + Varint(inner[i]).size() + inner[i];
    Bytes lengths;
    for (const uint64_t length : inner)
    {
        lengths.push_back(0x5A);
        const Bytes prefix = Varint(length);
        lengths.insert(lengths.end(), prefix.begin(), prefix.end());
    }
    lengths.insert(lengths.end(), innermost.begin(), innermost.end());
    EXPECT_EQ(KindRaisedBy([&] { Read<SceneNodeMessage>(lengths); }), ModelSerializationErrorKind::Malformed);
}

TEST(LevelDocumentMessages, EmptyDataIsWrittenAbsentDataIsNotAndRepeatedDataIsJoined)
{
    Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
    EXPECT_EQ(Write(field), Bytes{}) << "absent";
    field->Data = Data({});
    EXPECT_EQ(Write(field), (Bytes{0x12, 0x00})) << "empty";
    field->Data = Data({1, 2});
    field->Id = 7;
    field->Flag = true;
    EXPECT_EQ(Write(field), (Bytes{0x08, 0x07, 0x12, 0x02, 1, 2, 0x18, 0x01}));

    // Field 2 twice, around another field: the reader joins the bytes in order.
    Ref<ComponentFieldMessage> joined = Read<ComponentFieldMessage>(Bytes{0x12, 0x02, 1, 2, 0x08, 0x07, 0x12, 0x01, 3, 0x12, 0x00});
    ASSERT_EQ(joined->Data->Length(), 3);
    EXPECT_EQ(Bytes(joined->Data->Data(), joined->Data->Data() + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(joined->Id, 7);
    EXPECT_EQ(Read<ComponentFieldMessage>(Bytes{0x12, 0x00})->Data->Length(), 0) << "empty reads as empty, not absent";
}

TEST(LevelDocumentMessages, DocumentSkipsTheUnusedFieldTwoAndKeepsTheRest)
{
    // Field 1 true, field 2 (unused) as a text, field 3 "t", field 4 1.0.
    const Bytes bytes = {0x08, 0x01, 0x12, 0x01, 'x', 0x1A, 0x01, 't', 0x25, 0x00, 0x00, 0x80, 0x3F};
    Ref<LevelDocumentMessage> document = Read<LevelDocumentMessage>(bytes);
    EXPECT_TRUE(document->Flag);
    EXPECT_EQ(document->Text->ToUtf8(), "t");
    EXPECT_EQ(document->FirstValue, 1.0f);
    EXPECT_EQ(document->SecondValue, 0.0f);
    EXPECT_EQ(document->Nodes->Count(), 0);
}

TEST(LevelDocumentMessages, HeaderKeepsEqualNamesInOrderAndVersionOneIsNotWrittenAsZero)
{
    Ref<LevelFileHeaderMessage> header = ScriptRuntime::New<LevelFileHeaderMessage>();
    for (const char* value : {"a", "b"})
    {
        StringStringPair pair{};
        pair.Key = Utf8("k");
        pair.Value = Utf8(value);
        header->Properties->Add(pair);
    }
    const Bytes bytes = Write(header);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 2), (Bytes{0x08, 0x01})) << "version 1";
    Ref<LevelFileHeaderMessage> read = Read<LevelFileHeaderMessage>(bytes);
    ASSERT_EQ(read->Properties->Count(), 2);
    EXPECT_EQ((*read->Properties)[1].Value->ToUtf8(), "b");
    EXPECT_EQ(Read<LevelFileHeaderMessage>(Bytes{})->Version, LevelFileFormatVersion::Version1);
    EXPECT_EQ(KindRaisedBy([] { Read<LevelFileHeaderMessage>(Bytes{0x08, 0x02}); }), ModelSerializationErrorKind::Enumeration);
}
} // namespace LevelModelTests
