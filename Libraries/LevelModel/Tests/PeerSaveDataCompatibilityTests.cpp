// Wire compatibility of the save data and the level documents with the generated classes of the peer
// proto: our bytes parse there to the same values (a shared saved bridge as a full entry with its key,
// then the key alone) and re-serialise to the same bytes; their bytes read here, sharing included.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include "Libraries/LevelModel/Tests/Peer/level_model_peer.pb.h"

#include <gtest/gtest.h>

#include <limits>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
// The peer tests' expectations depend on this order: the shared bridge is met first and gets key
// 1, the own bridge comes second in the first level and gets key 2.
Ref<ModelRootMessage> SampleRoot()
{
    Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
    Ref<SavedBridgeMessage> shared = ScriptRuntime::New<SavedBridgeMessage>(Utf8("shared"));
    shared->Bridge = ScriptRuntime::New<BridgeModelMessage>();
    Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
    segment->Word = 0x0123456789ABCDEFull;
    shared->Bridge->Segments->Add(segment);
    // The top bit makes this a negative int64, so a writer that cut the value to 32 bits or
    // treated it as out of range would fail the comparison with the parsed value.
    shared->SavedAt = static_cast<int64_t>(0x8000000000000000ull | 12345);
    shared->ObjectStates = ScriptRuntime::New<ObjectStateListMessage>();
    Ref<ObjectStateMessage> state = ScriptRuntime::New<ObjectStateMessage>();
    state->ObjectType = 200;
    state->State = 4;
    // The marker is a real point with both coordinates infinite, so it is written like any other
    // point, whereas a null SecondPoint counts as absent.
    state->SecondPoint = ObjectStateMessage::get_UnsetSecondPoint();
    shared->ObjectStates->States->Add(state);
    Ref<SavedBridgeMessage> own = ScriptRuntime::New<SavedBridgeMessage>(Utf8("own"));
    // Both levels receive a reference to the same bridge object. That identity is what lets the
    // second level's entry shrink to a key; the expectations on existing_key rest on it.
    for (const char* name : {"one", "two"})
    {
        Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(Utf8(name));
        level->SavedBridges->Add(shared);
        root->Levels->Add(level);
    }
    (*root->Levels)[0]->SavedBridges->Add(own);
    (*root->Levels)[1]->FirstNumber = -5;
    (*root->Levels)[1]->State = LevelProgressState::State2;
    Ref<NamedFlagMessage> flag = ScriptRuntime::New<NamedFlagMessage>(Utf8("flag"));
    flag->Flag = true;
    root->NamedFlags->Add(flag);
    // Switch1 starts out true, so false is the value that has to appear in the bytes.
    root->Settings->Switch1 = false;
    root->Settings->Text5 = Utf8("mine");
    root->Statistics->Count14 = 14;
    root->Statistics->Amount = 0.5f;
    root->Names->Names->Add(Utf8("n"));
    root->Flag = true;
    root->Properties->SetInt(Utf8("i"), -2);
    // An empty text is a value of its own: the pair must carry the field with length 0, which the
    // peer reports through has_value.
    root->Properties->SetString(Utf8("s"), Utf8(""));
    return root;
}
} // namespace

TEST(PeerSaveDataCompatibility, OurSaveDataParsesThereWithTheSharedBridgeWrittenOnce)
{
    const Bytes ours = Write(SampleRoot());
    levelmodelpeer::ModelRootMessage peer;
    ASSERT_TRUE(peer.ParseFromString(AsString(ours)));
    // Equality needs our fields in the generated code's order, in the same encoding and with the
    // same ones left out. It does not replace the value checks below: a proto2 parser keeps fields
    // it does not know and writes them back, so a wrong field number could go unnoticed here.
    EXPECT_EQ(AsBytes(peer.SerializeAsString()), ours);
    ASSERT_EQ(peer.levels_size(), 2);
    const levelmodelpeer::LevelProgressMessage& one = peer.levels(0);
    const levelmodelpeer::LevelProgressMessage& two = peer.levels(1);
    ASSERT_EQ(one.saved_bridges_size(), 2);
    ASSERT_EQ(two.saved_bridges_size(), 1);
    // First meeting: key 1 and the bridge; the own bridge: key 2; the second record: key 1 alone.
    EXPECT_EQ(one.saved_bridges(0).new_key(), 1);
    EXPECT_FALSE(one.saved_bridges(0).has_existing_key());
    EXPECT_EQ(one.saved_bridges(0).object().name(), "shared");
    EXPECT_EQ(one.saved_bridges(0).object().bridge().segments(0).word(), 0x0123456789ABCDEFull);
    EXPECT_EQ(one.saved_bridges(0).object().saved_at(), static_cast<int64_t>(0x8000000000000000ull | 12345));
    const levelmodelpeer::ObjectStateMessage& state = one.saved_bridges(0).object().object_states().states(0);
    EXPECT_EQ(state.object_type(), 200u);
    // The unset marker reaches the peer as plain infinities. A reader there has to know the
    // convention, as the point itself is present.
    EXPECT_EQ(state.second_point().x(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(one.saved_bridges(1).new_key(), 2);
    EXPECT_EQ(two.saved_bridges(0).existing_key(), 1);
    EXPECT_FALSE(two.saved_bridges(0).has_object());
    // The first level kept the initial -1, which is left out; the second level's -5 is written.
    EXPECT_FALSE(one.has_first_number());
    EXPECT_EQ(two.first_number(), -5);
    EXPECT_EQ(two.state(), levelmodelpeer::STATE_2);
    EXPECT_FALSE(peer.settings().switch1());
    // Switch2 kept its initial true and was not written, so this true is the peer's own default.
    // The two sides' defaults have to stay equal for omitted fields to mean the same.
    EXPECT_TRUE(peer.settings().switch2());
    EXPECT_EQ(peer.settings().text5(), "mine");
    EXPECT_TRUE(peer.settings().has_text1()) << "the empty text is written";
    EXPECT_EQ(peer.statistics().count14(), 14);
    EXPECT_EQ(peer.names().names(0), "n");
    EXPECT_TRUE(peer.flag());
    EXPECT_EQ(peer.properties().ints(0).value(), -2);
    EXPECT_TRUE(peer.properties().strings(0).has_value());
    EXPECT_EQ(peer.named_flags(0).name(), "flag");
}

TEST(PeerSaveDataCompatibility, PeerSaveDataReadsHereWithItsSharingAndDefaults)
{
    levelmodelpeer::ModelRootMessage peer;
    levelmodelpeer::LevelProgressMessage* one = peer.add_levels();
    one->set_name("one");
    levelmodelpeer::NetObjectWrapper* first = one->add_saved_bridges();
    // The writer here numbers keys from 1, but the reader has to take whatever key the document
    // registers, so 7 must resolve just as well.
    first->set_new_key(7);
    first->mutable_object()->set_name("shared");
    first->mutable_object()->set_saved_at(-1);
    levelmodelpeer::LevelProgressMessage* two = peer.add_levels();
    // An explicit 0 differs from an absent number, which reads as -1. This level also has no name,
    // and its Name is expected to stay null rather than become an empty text.
    two->set_first_number(0);
    two->add_saved_bridges()->set_existing_key(7);
    // Factor4 is the one settings field sent. Factor1 and Text5 must therefore keep the values the
    // settings object starts with, not fall to 0 and null.
    peer.mutable_settings()->set_factor4(3.0f);
    peer.add_named_options()->set_flag(true);
    Ref<ModelRootMessage> root = Read<ModelRootMessage>(AsBytes(peer.SerializeAsString()));
    ASSERT_EQ(root->Levels->Count(), 2);
    Ref<LevelProgressMessage> readOne = (*root->Levels)[0];
    Ref<LevelProgressMessage> readTwo = (*root->Levels)[1];
    // Comparing the pointers shows that the key led to the same object; an equal copy would fail.
    EXPECT_EQ((*readOne->SavedBridges)[0].Get(), (*readTwo->SavedBridges)[0].Get());
    EXPECT_EQ((*readOne->SavedBridges)[0]->SavedAt, -1);
    EXPECT_EQ(readOne->FirstNumber, -1) << "absent";
    EXPECT_EQ(readTwo->FirstNumber, 0);
    EXPECT_TRUE(readTwo->Name.IsNull());
    EXPECT_EQ(root->Settings->Factor4, 3.0f);
    EXPECT_EQ(root->Settings->Factor1, 1.0f);
    EXPECT_TRUE(System::String::Equals(root->Settings->Text5.Get(), SettingsMessage::get_DefaultText5().Get()));
    EXPECT_TRUE((*root->NamedOptions)[0]->Flag);

    // The generated classes' own defaults agree with ours.
    levelmodelpeer::SettingsMessage defaults;
    // These two checks tie the defaults declared in the proto to the ones in our classes. Changing
    // a default on one side alone would make omitted fields read differently on each side.
    EXPECT_EQ(defaults.text5(), SettingsMessage::get_DefaultText5()->ToUtf8());
    EXPECT_EQ(levelmodelpeer::LevelProgressMessage().first_number(), -1);
}

TEST(PeerSaveDataCompatibility, LevelDocumentsMatchBothWaysAndRepeatedDataKeepsTheLastThere)
{
    Ref<LevelDocumentMessage> document = ScriptRuntime::New<LevelDocumentMessage>();
    document->Text = Utf8("t");
    document->SecondValue = -1.0f;
    Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
    node->Path = Utf8("p");
    node->Scale = ScriptRuntime::New<Vector3Message>(1.0f, 1.0f, 1.0f);
    Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
    Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
    // An array of length 0 is written as a present field with no bytes, so has_data is true on the
    // other side. Null and empty are thus different states.
    field->Data = System::Array<uint8_t>::New(0);
    component->Fields->Add(field);
    node->Components->Add(component);
    // A node with nothing set still takes a record in the list, so the number of children
    // survives.
    node->Children->Add(ScriptRuntime::New<SceneNodeMessage>());
    document->Nodes->Add(node);
    const Bytes ours = Write(document);
    levelmodelpeer::LevelDocumentMessage peer;
    ASSERT_TRUE(peer.ParseFromString(AsString(ours)));
    EXPECT_EQ(AsBytes(peer.SerializeAsString()), ours);
    EXPECT_EQ(peer.text(), "t");
    EXPECT_EQ(peer.second_value(), -1.0f);
    EXPECT_EQ(peer.nodes(0).scale().z(), 1.0f);
    EXPECT_TRUE(peer.nodes(0).components(0).fields(0).has_data());
    EXPECT_EQ(peer.nodes(0).children_size(), 1);

    // A field's data in two occurrences: joined here, the last one kept there.
    const Bytes twice = {0x12, 0x02, 1, 2, 0x12, 0x01, 3};
    // 0x12 is field 2 with a length. The first occurrence holds the bytes 1, 2 and the second
    // holds 3, so the peer ends with one byte and our reader with three. A document that splits
    // the data therefore has a different content on each side.
    levelmodelpeer::ComponentFieldMessage peerField;
    ASSERT_TRUE(peerField.ParseFromString(AsString(twice)));
    EXPECT_EQ(peerField.data(), std::string("\x03", 1));
    Ref<ComponentFieldMessage> joined = Read<ComponentFieldMessage>(twice);
    EXPECT_EQ(Bytes(joined->Data->Data(), joined->Data->Data() + joined->Data->Length()), (Bytes{1, 2, 3}));

    // No version is set, so Version1 on our side comes from the default. The property has a key
    // and no value, and the missing value stays null.
    levelmodelpeer::LevelFileHeaderMessage header;
    header.set_body_length(10);
    header.add_properties()->set_key("k");
    Ref<LevelFileHeaderMessage> readHeader = Read<LevelFileHeaderMessage>(AsBytes(header.SerializeAsString()));
    EXPECT_EQ(readHeader->Version, LevelFileFormatVersion::Version1);
    EXPECT_EQ(readHeader->BodyLength, 10);
    ASSERT_EQ(readHeader->Properties->Count(), 1);
    EXPECT_TRUE((*readHeader->Properties)[0].Value.IsNull());
}
} // namespace LevelModelTests
