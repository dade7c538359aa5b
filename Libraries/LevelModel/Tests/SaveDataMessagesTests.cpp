// The save data messages' wire form: the non-zero defaults (settings, FirstNumber), the shared saved
// bridges' reference form with its failures, the unset second point, and a root read from nothing.
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace LevelModelTests
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
Ref<SavedBridgeMessage> Bridge(const char* name)
{
    return ScriptRuntime::New<SavedBridgeMessage>(Utf8(name));
}

// The bridges are added by reference and in the given order. Passing one bridge to two levels is
// what makes it shared, and the order decides the keys the writer hands out.
Ref<LevelProgressMessage> Level(const char* name, std::initializer_list<Ref<SavedBridgeMessage>> bridges)
{
    Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>(Utf8(name));
    for (const Ref<SavedBridgeMessage>& bridge : bridges)
        level->SavedBridges->Add(bridge);
    return level;
}

// A level record (field 2 of the root) holding the given reference-form entries (field 11).
Bytes RootWithEntries(std::initializer_list<Bytes> entries)
{
    // Tag 0x5A is 11 * 8 + 2 and 0x12 is 2 * 8 + 2, both length-delimited. The entry 08 01 becomes
    // 5A 02 08 01 in the level and 12 04 5A 02 08 01 in the root. Lengths are computed here, so
    // malformed cases differ in the entry's content and not in its framing.
    Bytes level;
    for (const Bytes& entry : entries)
        level = Concat({level, Bytes{0x5A}, Varint(entry.size()), entry});
    return Concat({Bytes{0x12}, Varint(level.size()), level});
}

// A bridge message with its name (field 1, length 1) as the whole content. The hand-written length
// 0x03 in front of it in several tests must change if this does.
const Bytes kBridgeNamedA = {0x0A, 0x01, 'A'};
} // namespace

TEST(SaveDataMessages, SettingsWithInitialValuesWriteOnlyTheEmptyTextsAndReadBackEqual)
{
    struct Case
    {
        // Null means that Text5 is left as the constructor set it, which is not the same as
        // assigning an empty text.
        const char* text5;
        Bytes text5Bytes;
    };
    // The tag bytes 82 05 are the varint 2 + 5 * 128 = 642, which is 80 * 8 + 2: field 80 with a
    // length. The empty text must be written because an absent field would read back as the
    // non-empty default.
    const Case cases[] = {{nullptr, {}},                                   // the default text is not written
                          {"", {0x82, 0x05, 0x00}},                        // the empty text is
                          {"other", {0x82, 0x05, 0x05, 'o', 't', 'h', 'e', 'r'}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text5 == nullptr ? "default" : c.text5);
        Ref<SettingsMessage> settings = ScriptRuntime::New<SettingsMessage>();
        if (c.text5 != nullptr)
            settings->Text5 = Utf8(c.text5);
        // Fields 40, 50, 60, 70, each with length 0.
        const Bytes expected = Concat({{0xC2, 0x02, 0x00, 0x92, 0x03, 0x00, 0xE2, 0x03, 0x00, 0xB2, 0x04, 0x00}, c.text5Bytes});
        const Bytes bytes = Write(settings);
        EXPECT_EQ(bytes, expected);
        Ref<SettingsMessage> read = Read<SettingsMessage>(bytes);
        EXPECT_TRUE(System::String::Equals(read->Text5.Get(), settings->Text5.Get()));
        EXPECT_TRUE(System::String::Equals(read->Text1.Get(), System::String::Empty().Get()));
        // Neither the factors nor the switches are in the bytes, so these values come from the
        // settings object the reader starts with.
        EXPECT_EQ(read->Factor1, 1.0f);
        EXPECT_EQ(read->Factor4, 2.0f);
        EXPECT_TRUE(read->Switch1);
        EXPECT_TRUE(read->Switch2);
    }
}

TEST(SaveDataMessages, SettingsSwitchesAreWrittenOnlyWhenFalse)
{
    Ref<SettingsMessage> settings = ScriptRuntime::New<SettingsMessage>();
    // Null texts are left out, unlike empty ones, which reduces the bytes to the two changed
    // members.
    settings->Text1 = settings->Text2 = settings->Text3 = settings->Text4 = Ref<System::String>();
    settings->Switch2 = false;
    settings->Factor4 = 0.0f;
    // A0 01 is 160, field 20 as a varint holding 0; F5 01 is 245, field 30 as four float bytes.
    // Both hold zero and still have to be written, because leaving them out would read as true and
    // 2.0.
    EXPECT_EQ(Write(settings), (Bytes{0xA0, 0x01, 0x00, 0xF5, 0x01, 0, 0, 0, 0}));
    Ref<SettingsMessage> read = Read<SettingsMessage>(Write(settings));
    EXPECT_TRUE(read->Switch1);
    EXPECT_FALSE(read->Switch2);
    EXPECT_EQ(read->Factor4, 0.0f);
}

TEST(SaveDataMessages, FirstNumberIsLeftOutOnlyWhenMinusOne)
{
    struct Case
    {
        int32_t firstNumber;
        Bytes bytes;
    };
    // The tag 0x18 is field 3 as a varint. Zero has to be written, since an absent number reads as
    // -1, and -5 is widened to 64 bits with its sign before it is coded.
    const Case cases[] = {{-1, {}},
                          {0, {0x18, 0x00}},
                          {-5, Concat({{0x18}, Varint(static_cast<uint64_t>(int64_t{-5}))})}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstNumber);
        Ref<LevelProgressMessage> level = ScriptRuntime::New<LevelProgressMessage>();
        level->FirstNumber = c.firstNumber;
        EXPECT_EQ(Write(level), c.bytes);
        EXPECT_EQ(Read<LevelProgressMessage>(c.bytes)->FirstNumber, c.firstNumber);
    }
    EXPECT_EQ(Varint(static_cast<uint64_t>(int64_t{-5})).size(), 10u) << "a negative int32 takes 10 bytes";
}

TEST(SaveDataMessages, SharedSavedBridgeIsWrittenOnceAndSharedAgainWhenRead)
{
    Ref<SavedBridgeMessage> shared = Bridge("A");
    Ref<SavedBridgeMessage> own = Bridge("B");
    Ref<ModelRootMessage> root = ScriptRuntime::New<ModelRootMessage>();
    // The shared bridge goes into both levels and the own one into the first alone, so the read
    // result can show both that one object comes back twice and that different bridges are not
    // merged.
    root->Levels->Add(Level("one", {shared, own}));
    root->Levels->Add(Level("two", {shared}));
    const Bytes bytes = Write(root);

    Ref<ModelRootMessage> read = Read<ModelRootMessage>(bytes);
    ASSERT_EQ(read->Levels->Count(), 2);
    Ref<LevelProgressMessage> one = (*read->Levels)[0];
    Ref<LevelProgressMessage> two = (*read->Levels)[1];
    ASSERT_EQ(one->SavedBridges->Count(), 2);
    ASSERT_EQ(two->SavedBridges->Count(), 1);
    EXPECT_EQ((*one->SavedBridges)[0].Get(), (*two->SavedBridges)[0].Get()) << "the same object again";
    EXPECT_NE((*one->SavedBridges)[0].Get(), (*one->SavedBridges)[1].Get());
    EXPECT_TRUE(System::String::Equals((*two->SavedBridges)[0]->Name.Get(), Utf8("A").Get()));

    // The second record's entry is the key alone: field 1 with key 1.
    Ref<ModelRootMessage> second = ScriptRuntime::New<ModelRootMessage>();
    second->Levels->Add(Level("two", {shared}));
    second->Levels->Add(Level("two", {shared}));
    const Bytes level = {0x0A, 0x03, 't', 'w', 'o'};
    // The entry is 7 bytes long: 10 01 registers key 1 in field 2, 52 03 opens the object in field
    // 10, and three bytes of bridge follow. The later entry, 08 01, names that key in field 1 and
    // carries no object.
    const Bytes first = Concat({level, Bytes{0x5A, 0x07, 0x10, 0x01, 0x52, 0x03}, kBridgeNamedA});
    const Bytes again = Concat({level, Bytes{0x5A, 0x02, 0x08, 0x01}});
    const Bytes expectedLevels = Concat({Bytes{0x12}, Varint(first.size()), first, Bytes{0x12}, Varint(again.size()), again});
    const Bytes written = Write(second);
    // The root also writes its other members after the levels, so the comparison covers a prefix.
    // This check keeps the iterator below within the vector.
    ASSERT_GE(written.size(), expectedLevels.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + expectedLevels.size()), expectedLevels);
}

// The key table must live for one document. If it carried over, the second write would hold a bare
// key 1 that a reader of that document alone could not resolve.
TEST(SaveDataMessages, KeysAreNumberedAfreshForEachDocument)
{
    Ref<SavedBridgeMessage> shared = Bridge("A");
    Ref<LevelProgressMessage> level = Level("x", {shared});
    const Bytes first = Write(level);
    EXPECT_EQ(Write(level), first) << "the second document numbers its bridge 1 again";
    // The entry closes the level's bytes, so the last 7 are its content: key 1 in field 2, then
    // the three-byte bridge in field 10.
    EXPECT_EQ(Bytes(first.end() - 7, first.end()), Concat({Bytes{0x10, 0x01, 0x52, 0x03}, kBridgeNamedA}));
}

TEST(SaveDataMessages, ReferenceFormFailsTheReadWhenAKeyIsUnknownRepeatedOrWithoutItsObject)
{
    struct Case
    {
        const char* name;
        Bytes root;
    };
    // A well-formed entry that registers key 1, used as the valid first half of the cases that go
    // wrong later.
    const Bytes registerOne = Concat({{0x10, 0x01, 0x52, 0x03}, kBridgeNamedA});
    // The cases cover an entry's rules: field 1 must name a key registered earlier, field 2 must
    // bring a new key together with an object, and an object may not accompany field 1, even when
    // the key is known. An entry with neither key nor object fails too.
    const Case cases[] = {
        {"unregistered key", RootWithEntries({{0x08, 0x01}})},
        {"key registered twice", RootWithEntries({registerOne, registerOne})},
        {"field 2 without field 10", RootWithEntries({{0x10, 0x01}})},
        {"empty entry", RootWithEntries({{}})},
        {"earlier key with an object", RootWithEntries({registerOne, Concat({{0x08, 0x01, 0x52, 0x03}, kBridgeNamedA})})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case must end in the Malformed kind. An optional without a value, meaning the read
        // succeeded, fails the comparison, and an exception of another type is passed on by the
        // helper.
        EXPECT_EQ(KindRaisedBy([&] { Read<ModelRootMessage>(c.root); }), ModelSerializationErrorKind::Malformed);
    }
    // Keys resolve to the earlier object; an object without a key is kept.
    Ref<ModelRootMessage> read = Read<ModelRootMessage>(RootWithEntries({registerOne, {0x08, 0x01}, {0x52, 0x03, 0x0A, 0x01, 'C'}}));
    // The three entries give three list items but two objects: the first two are the same bridge,
    // and the third, C, came without a key.
    Ref<LevelProgressMessage> level = (*read->Levels)[0];
    ASSERT_EQ(level->SavedBridges->Count(), 3);
    EXPECT_EQ((*level->SavedBridges)[0].Get(), (*level->SavedBridges)[1].Get());
    EXPECT_TRUE(System::String::Equals((*level->SavedBridges)[2]->Name.Get(), Utf8("C").Get()));
}

TEST(SaveDataMessages, UnsetSecondPointIsWrittenAsTwoInfinitiesAndReadsBackUnset)
{
    Ref<ObjectStateMessage> state = ScriptRuntime::New<ObjectStateMessage>();
    EXPECT_FALSE(state->HasSecondPoint()) << "absent";
    state->SecondPoint = ObjectStateMessage::get_UnsetSecondPoint();
    EXPECT_FALSE(state->HasSecondPoint()) << "the marker";
    const Bytes bytes = Write(state);
    // 7A 0A is field 15 with 10 bytes: two floats, each a tag (0D, 15) and 00 00 80 7F, the
    // little-endian form of positive infinity.
    EXPECT_EQ(bytes, (Bytes{0x7A, 0x0A, 0x0D, 0x00, 0x00, 0x80, 0x7F, 0x15, 0x00, 0x00, 0x80, 0x7F}));
    Ref<ObjectStateMessage> read = Read<ObjectStateMessage>(bytes);
    ASSERT_FALSE(read->SecondPoint.IsNull());
    // Reading creates a new point instead of returning the shared marker object. HasSecondPoint
    // therefore has to compare the coordinates; a test for the marker's identity would call this
    // point set.
    EXPECT_NE(read->SecondPoint.Get(), ObjectStateMessage::get_UnsetSecondPoint().Get());
    EXPECT_FALSE(read->HasSecondPoint());
    // Both coordinates must be infinite for a point to count as unset.
    state->SecondPoint = ScriptRuntime::New<Vector2Message>(std::numeric_limits<float>::infinity(), 0.0f);
    EXPECT_TRUE(Read<ObjectStateMessage>(Write(state))->HasSecondPoint()) << "one infinity is a point";
}

TEST(SaveDataMessages, RootReadFromNothingHoldsItsInitialValues)
{
    // An empty message is valid. The root has to create its settings and lists itself, so callers
    // can use them without a null check after such a read.
    Ref<ModelRootMessage> root = Read<ModelRootMessage>(Bytes{});
    ASSERT_FALSE(root->Settings.IsNull());
    EXPECT_EQ(root->Settings->Factor1, 1.0f);
    EXPECT_TRUE(root->Settings->Switch1);
    EXPECT_EQ(root->Levels->Count(), 0);
    // Field 4 holding only field 10 (false) merges into the initial settings.
    Ref<ModelRootMessage> merged = Read<ModelRootMessage>(Bytes{0x22, 0x02, 0x50, 0x00});
    // The bytes 50 00 set field 10 to false. Switch2 and Text5 were not sent and must keep their
    // initial values rather than be cleared.
    EXPECT_FALSE(merged->Settings->Switch1);
    EXPECT_TRUE(merged->Settings->Switch2);
    EXPECT_TRUE(System::String::Equals(merged->Settings->Text5.Get(), SettingsMessage::get_DefaultText5().Get()));
}

TEST(SaveDataMessages, StatisticsAndNamesRoundTripInFieldOrder)
{
    Ref<StatisticsMessage> statistics = ScriptRuntime::New<StatisticsMessage>();
    statistics->Count8 = 8;
    statistics->Amount = 1.5f;
    statistics->Count10 = 10;
    statistics->Count14 = -1;
    const Bytes bytes = Write(statistics);
    // The first 11 bytes are 40 08 (field 8), 4D with four float bytes (field 9), 50 0A (field 10)
    // and 70 FF, where field 14 begins. The -1 takes ten bytes as a varint, so only its first byte
    // is compared here and the read below checks the value.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11),
              (Bytes{0x40, 0x08, 0x4D, 0x00, 0x00, 0xC0, 0x3F, 0x50, 0x0A, 0x70, 0xFF}));
    Ref<StatisticsMessage> read = Read<StatisticsMessage>(bytes);
    EXPECT_EQ(read->Count8, 8);
    EXPECT_EQ(read->Amount, 1.5f);
    EXPECT_EQ(read->Count10, 10);
    EXPECT_EQ(read->Count14, -1);

    Ref<NameListMessage> names = ScriptRuntime::New<NameListMessage>();
    names->Names->Add(Utf8("b"));
    // In a list an empty text must be written as 0A 00; dropping it would shorten the list and
    // move the later names.
    names->Names->Add(System::String::Empty());
    names->Names->Add(Utf8("a"));
    EXPECT_EQ(Write(names), (Bytes{0x0A, 0x01, 'b', 0x0A, 0x00, 0x0A, 0x01, 'a'}));
    EXPECT_EQ(Read<NameListMessage>(Write(names))->Names->Count(), 3);
}
} // namespace LevelModelTests
