// The level document messages' wire form: the scene-node tree (order, shape, the nesting limit), the
// component fields' byte data, the unused field number, and the level file header's pairs.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Serialization/KnownTypes.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(LevelDocumentMessages, TreeAtTheNestingLimitKeepsItsShapeAndOneDeeperIsRefusedByTheWriter)
{
    const Ref<LevelDocumentMessage> atLimit = Chain(KnownTypes::kNestingLimit);
    Ref<LevelDocumentMessage> read = Read<LevelDocumentMessage>(Write(atLimit));
    Ref<SceneNodeMessage> node = (*read->Nodes)[0];
    for (int32_t i = 1; i < KnownTypes::kNestingLimit; ++i)
    {
        ASSERT_EQ(node->Children->Count(), 1) << "depth " << i;
        node = (*node->Children)[0];
        ASSERT_EQ(NameOf(node), std::to_string(i));
    }
    EXPECT_EQ(node->Children->Count(), 0);
    EXPECT_EQ(KindRaisedBy([&] { Write(Chain(KnownTypes::kNestingLimit + 1)); }), ModelSerializationErrorKind::TooDeep);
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
