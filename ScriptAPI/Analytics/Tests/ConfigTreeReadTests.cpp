// Script objects read from the analytics configuration tree (transfer kind 13), on the script API's
// test runtime with the reader registered as the analytics module registers it: the conversions of
// each node kind, members looked up in the enclosing object when a value's node is no object, arrays,
// fixed buffers, the class-backed values read over fresh defaults, references, the after-deserialize
// callback, and what the JSON writer writes read back.
#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"
#include "Modules/QuarnAnalytics/ConfigTreeRead.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/MonoSerialization/ScriptFieldTransferHandlers.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "ScriptAPI/Analytics/Tests/ConfigTreeTestScripts.h"
#include "Tests/DeepJsonTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ConfigTreeReadTests
{
using ConfigTreeTests::Entry;
using ConfigTreeTests::Settings;
using QuarnEngine::Analytics::ConfigSettingsValue;
using QuarnEngine::Analytics::ParseConfigSettings;
using QuarnEngine::Analytics::ReadScriptObjectFromConfigTree;
using ScriptRuntime::Ref;

// Runs the tests with both images listed: the module's and the one of the test scripts. SetUp
// registers the reader once the runtime is up, and TearDown undoes this in reverse. Each test gets
// a new Settings object, and Read parses a text and applies it to the given object, so several
// reads in a row show what is kept and what is overwritten.
class ConfigTreeRead : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ConfigTreeRead() : ScriptAPIFixture({"QuarnEngine.QuarnAnalyticsModule.dll", "ConfigTreeTests.dll"}) {}
    void SetUp() override
    {
        // Comes before the base SetUp, which starts the runtime with the test scripts' image in
        // its list.
        ConfigTreeTests::EnsureConfigTreeTestScripts();
        ScriptAPIFixture::SetUp();
        // Comes after the base SetUp: the reader's table is then built at once, and the next line
        // makes sure of it.
        QuarnEngine::Analytics::RegisterConfigTreeTransfer();
        ASSERT_NE(GetTransferScriptingTraits(kTransferKindConfigTreeRead), nullptr);
        m_Settings = ScriptRuntime::New<Settings>();
    }
    void TearDown() override
    {
        // Lets go of the script object while the runtime still exists; the base TearDown comes
        // last.
        m_Settings = nullptr;
        QuarnEngine::Analytics::UnregisterConfigTreeTransfer();
        ScriptAPIFixture::TearDown();
    }
    void Read(Settings& settings, const char* text, InstructionFlags flags = 0)
    {
        // The tree is a local that lives until the read is over.
        const ConfigSettingsValue tree = ParseConfigSettings(text);
        ReadScriptObjectFromConfigTree(tree, &settings, flags);
    }
    Ref<Settings> m_Settings;
};

// The remote configuration is outside input: a text is read to its length (a zero byte does not end it
// early) and to no deeper than JSONRead's nesting limit; NaN and the infinities read as JSONRead takes them.
TEST(ConfigSettingsParse, RefusesAZeroByteOrTooDeepTextAndTakesTheReadersNumbers)
{
    using QuarnEngine::Analytics::ConfigSettingsTag;
    struct Case
    {
        std::string name;
        std::string text;
        ConfigSettingsTag root;
    };
    // The texts with a zero byte are built with an explicit length, since a plain literal would
    // end at that byte and test nothing. A refused text gives a root tagged None, even if its
    // beginning is valid: "123" followed by a zero byte is not read as 123.
    std::vector<Case> cases = {
        {"a number", "123", ConfigSettingsTag::Int32},
        {"a number and a zero byte", std::string("123\0", 4), ConfigSettingsTag::None},
        {"an object and a zero byte", std::string("{}\0", 3), ConfigSettingsTag::None},
        {"NaN", "NaN", ConfigSettingsTag::Double},
        {"-Infinity", "-Infinity", ConfigSettingsTag::Double},
    };
    for (DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
        cases.push_back({deep.name, std::move(deep.text), ConfigSettingsTag::None});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseConfigSettings(c.text).tag, c.root);
    }
}

TEST_F(ConfigTreeRead, EachNodeKindConvertsToTheFieldsNumberOrText)
{
    struct Case
    {
        const char* text;
        std::function<double(const Settings&)> field;
        // Compared exactly. 18446744073709551615 has no double of its own, but the literal and the
        // parsed value round to the same one, so they still match.
        double expected;
    };
    // Texts are not parsed as numbers, so "12" gives 0. Integers too large for the field keep
    // their low bits: 4294967298 is 2^32 + 2 and gives 2, 258 gives 2 in a byte, and 256 gives
    // false. A fraction is cut off, 2.7 to 2, but a negative fraction gives 0 in an integer field,
    // whereas the whole number -7 keeps its sign. 1e30 ends as -1, all bits set.
    const Case cases[] = {
        {R"({"m_Int": "12"})", [](const Settings& s) { return s.m_Int; }, 0},
        {R"({})", [](const Settings& s) { return s.m_Int; }, 41},
        {R"({"m_Int": -2.7})", [](const Settings& s) { return s.m_Int; }, 0},
        {R"({"m_Int": 2.7})", [](const Settings& s) { return s.m_Int; }, 2},
        {R"({"m_Int": 1e30})", [](const Settings& s) { return s.m_Int; }, -1},
        {R"({"m_Int": true})", [](const Settings& s) { return s.m_Int; }, 1},
        {R"({"m_Int": null})", [](const Settings& s) { return s.m_Int; }, 0},
        {R"({"m_Int": {"x": 1}})", [](const Settings& s) { return s.m_Int; }, 0},
        {R"({"m_Int": 4294967298})", [](const Settings& s) { return s.m_Int; }, 2},
        {R"({"m_Single": -3})", [](const Settings& s) { return s.m_Single; }, -3},
        {R"({"m_Single": "1.5"})", [](const Settings& s) { return s.m_Single; }, 0},
        {R"({"m_Double": -5000000000})", [](const Settings& s) { return s.m_Double; }, -5000000000.0},
        {R"({"m_Double": 18446744073709551615})", [](const Settings& s) { return s.m_Double; }, 18446744073709551615.0},
        {R"({"m_Bool": 256})", [](const Settings& s) { return s.m_Bool ? 1 : 0; }, 0},
        {R"({"m_Byte": 258})", [](const Settings& s) { return s.m_Byte; }, 2},
        {R"({"m_Char": "A"})", [](const Settings& s) { return s.m_Char; }, 0},
        {R"({"m_Char": 65})", [](const Settings& s) { return s.m_Char; }, 65},
        {R"({"m_Long": -7})", [](const Settings& s) { return static_cast<double>(s.m_Long); }, -7},
        {R"({"m_ULong": -1.5})", [](const Settings& s) { return static_cast<double>(s.m_ULong); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Ref<Settings> settings = ScriptRuntime::New<Settings>();
        // A value that neither the conversions nor a new object would give, so a member that is
        // absent (41 stays) can be told from one that is read as 0.
        settings->m_Int = 41;
        Read(*settings.Get(), c.text);
        EXPECT_EQ(c.field(*settings.Get()), c.expected);
    }
}

// The module's handler in the global set takes kind 13 only, and only while the module is loaded.
TEST_F(ConfigTreeRead, TheTransferHandlerSetForwardsKind13WhileRegistered)
{
    const ConfigSettingsValue tree = ParseConfigSettings(R"({"m_Int": 7})");
    struct Case
    {
        const char* name;
        uint8_t kind;
        const void* transfer;
        bool registered;
        bool taken;
    };
    // A request is taken only with the right kind, a node and a registered handler, and each
    // refused case lacks exactly one of these. The unregistered case has to stay last, because
    // nothing registers the handler again within the loop.
    const Case cases[] = {
        {"kind 13", kTransferKindConfigTreeRead, &tree, true, true},
        {"the JSON reader's kind", kTransferKindJSONRead, &tree, true, false},
        {"kind 13 without a node", kTransferKindConfigTreeRead, nullptr, true, false},
        {"kind 13 after the unload", kTransferKindConfigTreeRead, &tree, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // TearDown unregisters once more after this, so UnregisterConfigTreeTransfer has to accept
        // a second call.
        if (!c.registered)
            QuarnEngine::Analytics::UnregisterConfigTreeTransfer();
        Ref<Settings> settings = ScriptRuntime::New<Settings>();
        settings->m_Int = 41;
        ScriptFieldTransferRequest request;
        request.kind = c.kind;
        request.transfer = c.transfer;
        request.object = settings.Get();
        // A refused request must leave the object as it was: m_Int keeps 41 and the
        // after-deserialize callback does not run.
        EXPECT_EQ(TransferScriptFieldsByHandler(request), c.taken);
        EXPECT_EQ(settings->m_Int, c.taken ? 7 : 41);
        EXPECT_EQ(settings->m_AfterCount, c.taken ? 1 : 0);
    }
}

TEST_F(ConfigTreeRead, TextsAreStringNodesOnlyAndAnAbsentMemberKeepsTheText)
{
    Settings& settings = *m_Settings.Get();
    Read(settings, R"({"m_Text": "caf\u00e9"})");
    ASSERT_FALSE(settings.m_Text.IsNull());
    EXPECT_EQ(settings.m_Text->ToUtf8(), "caf\xc3\xa9");
    Read(settings, R"({"other": 1})");
    EXPECT_EQ(settings.m_Text->ToUtf8(), "caf\xc3\xa9");
    // A number is not turned into its digits: the old text is replaced by an empty one, while the
    // absent member above left it alone.
    Read(settings, R"({"m_Text": 15})");
    EXPECT_EQ(settings.m_Text->ToUtf8(), "");
}

TEST_F(ConfigTreeRead, AValueWhoseNodeIsNoObjectTakesItsMembersFromTheEnclosingObject)
{
    Settings& settings = *m_Settings.Get();
    // The struct is read in place, so y and z keep 8 and 9 when the node names only x.
    settings.m_Position = {7, 8, 9};
    Read(settings, R"({"m_Position": {"x": 1}})");
    EXPECT_EQ(settings.m_Position.x, 1);
    EXPECT_EQ(settings.m_Position.y, 8);
    EXPECT_EQ(settings.m_Position.z, 9);
    // The node 5 has no members, so x is looked up one level up, in the root object, and gives 2.
    // y is in neither place and stays 8.
    Read(settings, R"({"m_Position": 5, "x": 2})");
    EXPECT_EQ(settings.m_Position.x, 2);
    EXPECT_EQ(settings.m_Position.y, 8);

    // 4278255360 is 0xFF00FF00. Red is the lowest byte and alpha the highest, which gives 0, 255,
    // 0, 255.
    Read(settings, R"({"m_Tint": {"rgba": 4278255360}})");
    EXPECT_EQ(settings.m_Tint.r, 0);
    EXPECT_EQ(settings.m_Tint.g, 255);
    EXPECT_EQ(settings.m_Tint.b, 0);
    EXPECT_EQ(settings.m_Tint.a, 255);

    // Starts with bit 0 set to show that the mask is replaced and not merged: 32 is bit 5, and bit
    // 0 is gone afterwards.
    settings.m_Mask.m_Mask = 1;
    Read(settings, R"({"m_Mask": {"m_Bits": 32}})");
    EXPECT_EQ(static_cast<uint32_t>(settings.m_Mask.m_Mask), 0xFFFF0020u) << "bit 5 and layers 16 to 31";
}

TEST_F(ConfigTreeRead, ClassBackedValuesReadOverFreshDefaults)
{
    Settings& settings = *m_Settings.Get();
    Read(settings, R"({"m_Offset": {"m_Left": 4}})");
    ASSERT_FALSE(settings.m_Offset.IsNull());
    ::RectOffset* offset = settings.m_Offset->GetNative();
    EXPECT_EQ(offset->m_Left, 4);
    // Set to 9 so that the next read can show its starting point. The sides it doesn't name come
    // back as 0, so it begins from defaults and not from the previous values, unlike the struct
    // fields above.
    offset->m_Right = offset->m_Top = offset->m_Bottom = 9;
    Read(settings, R"({"m_Offset": {"m_Left": 5}})");
    // Fetched again because the read may have given the field another native object, which would
    // leave the earlier pointer stale.
    offset = settings.m_Offset->GetNative();
    EXPECT_EQ(offset->m_Left, 5);
    EXPECT_EQ(offset->m_Right, 0);
    EXPECT_EQ(offset->m_Top, 0);
    EXPECT_EQ(offset->m_Bottom, 0);

    // 0xFF0000FF: red, no green or blue, full alpha.
    Read(settings, R"({"m_Gradient": {"key0": {"rgba": 4278190335}}})");
    ASSERT_FALSE(settings.m_Gradient.IsNull());
    const ::Gradient& gradient = *settings.m_Gradient->GetNative();
    // Only key0 is in the text, yet all eight colour keys are expected to be opaque red.
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(gradient.m_Keys[i].r, 1.0f);
        EXPECT_EQ(gradient.m_Keys[i].g, 0.0f);
        EXPECT_EQ(gradient.m_Keys[i].a, 1.0f);
    }
}

TEST_F(ConfigTreeRead, ArraysTakeTheNodesElementsAndAnyOtherKindEmptiesThem)
{
    Settings& settings = *m_Settings.Get();
    // Elements convert by the same rules as fields: 2.9 gives 2, the text "3" gives 0, the number
    // 1 in a text array gives an empty text, and true gives 1.0.
    Read(settings, R"({"m_Numbers": [1, 2.9, "3"], "m_Words": ["a", 1, "c"], "m_Weights": [0.5, true]})");
    ASSERT_FALSE(settings.m_Numbers.IsNull());
    ASSERT_EQ(settings.m_Numbers->Length(), 3);
    EXPECT_EQ((*settings.m_Numbers.Get())[0], 1);
    EXPECT_EQ((*settings.m_Numbers.Get())[1], 2);
    EXPECT_EQ((*settings.m_Numbers.Get())[2], 0);
    ASSERT_EQ(settings.m_Words->Length(), 3);
    EXPECT_EQ((*settings.m_Words.Get())[1]->ToUtf8(), "");
    EXPECT_EQ((*settings.m_Words.Get())[2]->ToUtf8(), "c");
    ASSERT_EQ(settings.m_Weights->Count(), 2);
    EXPECT_EQ((*settings.m_Weights.Get())[1], 1.0f);

    Read(settings, R"({"other": 1})");
    EXPECT_EQ(settings.m_Numbers->Length(), 3) << "absent: kept";
    // A node that is present but no array empties the field. The result is an array of length 0,
    // not null.
    Read(settings, R"({"m_Numbers": 5})");
    ASSERT_FALSE(settings.m_Numbers.IsNull());
    EXPECT_EQ(settings.m_Numbers->Length(), 0);

    ConfigTreeTests::Int4Buffer& buffer = settings.m_Block.m_Values;
    buffer = {10, {11, 12, 13}};
    // Six values for four slots: the first four are copied and 5 and 6 are dropped, so nothing is
    // written past the buffer. m_More[2] is the fourth slot.
    Read(settings, R"({"m_Block": {"m_Values": [1, 2, 3, 4, 5, 6]}})");
    EXPECT_EQ(buffer.FixedElementField, 1);
    EXPECT_EQ(buffer.m_More[2], 4);
    // A shorter array overwrites only its own length, so 7 and 8 replace the first two elements.
    Read(settings, R"({"m_Block": {"m_Values": [7, 8]}})");
    EXPECT_EQ(buffer.FixedElementField, 7);
    EXPECT_EQ(buffer.m_More[0], 8);
    EXPECT_EQ(buffer.m_More[1], 3) << "elements 2 and 3 keep theirs";
    EXPECT_EQ(buffer.m_More[2], 4);
    Read(settings, R"({"m_Block": {"m_Other": [0]}})");
    EXPECT_EQ(buffer.FixedElementField, 7) << "absent: nothing copied";
}

TEST_F(ConfigTreeRead, NestedObjectsAndTheirArrays)
{
    Settings& settings = *m_Settings.Get();
    Read(settings, R"({"other": 1})");
    EXPECT_FALSE(settings.m_Entry.IsNull()) << "a null nested field gets its instance even when absent";
    // The second element, 7, has no members, so its m_Count comes from the object that holds the
    // array, where it is 9. Adding or removing the outer m_Count changes what that element reads.
    Read(settings, R"({"m_Entry": {"m_Count": 3, "m_Label": "x"},
                       "m_Entries": [{"m_Count": 1}, 7, {"m_Label": "b"}], "m_Count": 9})");
    EXPECT_EQ(settings.m_Entry->m_Count, 3);
    ASSERT_EQ(settings.m_Entries->Length(), 3);
    EXPECT_EQ((*settings.m_Entries.Get())[0]->m_Count, 1);
    EXPECT_EQ((*settings.m_Entries.Get())[1]->m_Count, 9) << "an element that is no object reads the enclosing object";
    EXPECT_EQ((*settings.m_Entries.Get())[2]->m_Label->ToUtf8(), "b");
    Read(settings, R"({"m_Entries": "none"})");
    EXPECT_EQ(settings.m_Entries->Length(), 0);
}

TEST_F(ConfigTreeRead, ReferencesAndTheAfterDeserializeCallback)
{
    Settings& settings = *m_Settings.Get();
    // Set first, so that the null after the read must come from the text: a reference whose two
    // ids are both 0 is null.
    settings.m_Target = ScriptRuntime::New<Settings>();
    Read(settings, R"({"m_Target": {"m_FileID": 0, "m_PathID": 0}, "m_Shared": {"id": 5}})");
    EXPECT_TRUE(settings.m_Target.IsNull());
    EXPECT_EQ(settings.m_AfterCount, 1);
    // The flag suppresses the callback, so the count stays at 1 although the read itself takes
    // place.
    Read(settings, R"({})", kTransferNoScriptCallbacks);
    EXPECT_EQ(settings.m_AfterCount, 1);
    // A node that is no object has no members: nothing is read, the callback still runs.
    Read(settings, R"([{"m_Int": 3}])");
    EXPECT_EQ(settings.m_AfterCount, 2);
    // The m_Int of 3 sits in an object inside the root array, and the reader does not descend into
    // it.
    EXPECT_EQ(settings.m_Int, 0);
}

TEST_F(ConfigTreeRead, WhatTheJSONWriterWritesReadsBack)
{
    // The writer's table is needed only while the text is made and is dropped before the reading
    // starts.
    RegisterJSONWriteTraits();
    Settings& written = *m_Settings.Get();
    // The values are ones that a wrong path would spoil: a negative integer, a long beyond 32
    // bits, and the largest unsigned 64-bit number, which doesn't fit a signed one.
    written.m_Int = -12;
    written.m_Single = 0.25f;
    written.m_Double = 1e-3;
    written.m_Bool = true;
    written.m_Long = -5000000000;
    written.m_ULong = 18446744073709551615ull;
    written.m_Text = System::String::FromUtf8("words");
    written.m_Position = {1.5f, -2, 3};
    written.m_Mask.m_Mask = 0x40;
    written.m_Numbers = System::Array<int32_t>::New(2);
    (*written.m_Numbers.Get())[1] = 6;
    written.m_Entry = ScriptRuntime::New<Entry>();
    written.m_Entry->m_Count = 4;
    const core::string text = WriteScriptObjectToJSON(&written, 0, false);
    UnregisterJSONWriteTraits();

    // A new object, so that each value checked below comes from the text or from the defaults and
    // not from the object that was written.
    Ref<Settings> read = ScriptRuntime::New<Settings>();
    Read(*read.Get(), text.c_str());
    const Settings& back = *read.Get();
    EXPECT_EQ(back.m_Int, -12) << text.c_str();
    EXPECT_EQ(back.m_Single, 0.25f);
    EXPECT_EQ(back.m_Double, 1e-3);
    EXPECT_TRUE(back.m_Bool);
    EXPECT_EQ(back.m_Long, -5000000000);
    EXPECT_EQ(back.m_ULong, 18446744073709551615ull);
    EXPECT_EQ(back.m_Text->ToUtf8(), "words");
    EXPECT_EQ(back.m_Position.x, 1.5f);
    EXPECT_EQ(back.m_Position.y, -2);
    // Exactly 0x40: layers 16 to 31 stay clear here, unlike the read of m_Bits alone in the test
    // above.
    EXPECT_EQ(back.m_Mask.m_Mask, 0x40);
    ASSERT_EQ(back.m_Numbers->Length(), 2);
    EXPECT_EQ((*back.m_Numbers.Get())[1], 6);
    EXPECT_EQ(back.m_Entry->m_Count, 4);
}
} // namespace ConfigTreeReadTests
