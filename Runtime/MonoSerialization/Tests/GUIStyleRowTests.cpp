// The GUI style row: absent without a GUI interface (32 rows, style fields are not stored); with one,
// every backend serves styles in their fixed layout, the readers call the style's after-deserialize
// hook, and the remapping visits the eight backgrounds and then the font.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

namespace DirectMemoryTests
{
// Stands in for the GUI module: it tells the table builder which class gets the style row.
struct TestIMGUI : IIMGUIStyleProvider
{
    ScriptingClassPtr GetGUIStyleClass() override { return GUIStyle::StaticClass(); }
};

// Installs the test GUI for one test and rebuilds the tables; puts the tables back without it after.
class GUIStyleRow : public DirectMemoryFixture
{
protected:
    void SetUp() override
    {
        DirectMemoryFixture::SetUp();
        // The provider goes in before the rebuild because the set of rows is fixed while the
        // tables are built. Rebuilding first would leave 32 rows, and the style tests would find
        // no row for GUIStyle.
        SetIMGUIStyleProvider(&m_GUI);
        BuildBuiltinTransferScriptingTraits();
    }
    void TearDown() override
    {
        // Undoes the set-up while the base fixture is still up. Clearing the provider alone
        // changes no table; the rebuild after it is what drops the 33rd row.
        SetIMGUIStyleProvider(nullptr);
        BuildBuiltinTransferScriptingTraits();
        DirectMemoryFixture::TearDown();
    }
    // Handed over by address, so it must outlive its registration; TearDown clears the provider
    // before this member is destroyed.
    TestIMGUI m_GUI;
};

namespace
{
// Records the IDs in the order the walk asks for them and answers each with the ID plus 1000, so
// one run shows both the visiting order and whether the answer is stored.
class StyleReferenceFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    dynamic_array<int32_t> m_Seen{kMemTest};
};
} // namespace

using TraitsTables = DirectMemoryFixture;

namespace
{
// The callback takes no arguments, so it leaves its finding here; the test resets the flag before
// registering the callback.
bool g_TablesBuiltWhenAnnounced = false;
void RecordTablesAtAnnouncement()
{
    g_TablesBuiltWhenAnnounced = GetTransferScriptingTraits(kTransferKindStreamedBinaryRead) != nullptr &&
                                 GetTransferScriptingTraits(kTransferKindSafeBinaryRead) != nullptr;
}
} // namespace

TEST_F(TraitsTables, AreBuiltByTheScriptingStartUpBeforeScriptingIsAnnounced)
{
    // A second start-up of the fixture's manager rebuilds them; modules registering their own tables
    // on the announcement find the built-in ones in place.
    DestroyTransferScriptingTraits();
    // Without this check, tables left from the fixture's set-up could satisfy the last expectation
    // even if the start-up built nothing.
    ASSERT_EQ(GetTransferScriptingTraits(kTransferKindStreamedBinaryRead), nullptr);
    g_TablesBuiltWhenAnnounced = false;
    GetGlobalCallbacks().didInitializeScripting.Register(&RecordTablesAtAnnouncement);
    m_Manager->RunStartup();
    // Unregistered straight after the start-up, so that start-ups of later tests do not call it.
    GetGlobalCallbacks().didInitializeScripting.Unregister(&RecordTablesAtAnnouncement);
    EXPECT_TRUE(g_TablesBuiltWhenAnnounced);
}

TEST_F(TraitsTables, HoldThirtyTwoRowsAndSkipStyleFieldsWhenNoGUIIsPresent)
{
    const uint8_t kinds[] = {1, 3, 5, 6, 7};
    for (uint8_t kind : kinds)
    {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        ASSERT_NE(GetTransferScriptingTraits(kind), nullptr);
        EXPECT_EQ(GetTransferScriptingTraits(kind)->entries.size(), 32u);
    }
    Styled* styled = Make<Styled>();
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(styled, bytes);
    // The style field and the style array are both left out whole: the array does not even leave
    // its 4-byte count, which it does write when the GUI is present.
    EXPECT_EQ(bytes.size(), 4u) << "only m_After";
}

TEST_F(TraitsTables, ShareFunctionsButNotFlagsBetweenBooleanAndByteRows)
{
    const TransferFunctionScriptingTraits& table = *GetTransferScriptingTraits(kTransferKindStreamedBinaryRead);
    const ScriptingTypeCommands& boolean = table.entries[static_cast<size_t>(TraitsRow::Boolean)];
    const ScriptingTypeCommands& byte = table.entries[static_cast<size_t>(TraitsRow::Byte)];
    // Equal function pointers mean that both rows move their values with the same code; the
    // difference between a bool and a byte shows in the flags.
    EXPECT_EQ(boolean.fieldCommand, byte.fieldCommand);
    EXPECT_EQ(boolean.metaFlags, kMetaToggleAppearance);
    EXPECT_EQ(byte.metaFlags, 0u);
    const ScriptingTypeCommands& character = table.entries[static_cast<size_t>(TraitsRow::Char)];
    const ScriptingTypeCommands& unsigned16 = table.entries[static_cast<size_t>(TraitsRow::UInt16)];
    EXPECT_EQ(character.arrayCommand, unsigned16.arrayCommand);
    EXPECT_EQ(character.metaFlags, 0x2000000u);
    EXPECT_EQ(unsigned16.metaFlags, 0u);
    // C# fixed-size buffers hold primitive elements only, so a struct such as Vector3 has no
    // command for them, while Double has one.
    EXPECT_EQ(table.entries[static_cast<size_t>(TraitsRow::Vector3)].fixedBufferCommand, nullptr);
    EXPECT_NE(table.entries[static_cast<size_t>(TraitsRow::Double)].fixedBufferCommand, nullptr);
}

TEST_F(GUIStyleRow, RoundTripsStylesInTheirFixedLayoutAndCallsTheHookAfterReading)
{
    for (uint8_t kind : {1, 3, 5, 6, 7})
        EXPECT_EQ(GetTransferScriptingTraits(kind)->entries.size(), 33u);
    Styled* written = Make<Styled>();
    written->m_Style = ScriptRuntime::New<GUIStyle>();
    GUIStyleData& style = *written->m_Style->GetNative();
    style.m_Name = "box";
    style.m_FontSize = 14;
    style.m_WordWrap = false;
    style.m_RichText = true;
    style.m_Padding.m_Top = 3;
    style.StateAt(2)->m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    written->m_After = 5;
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(written, bytes);
    // name (4 + 3 + 1 padding), 344 bytes of style, the empty style array's count, m_After.
    ASSERT_EQ(bytes.size(), 8u + 344u + 4u + 4u);
    // m_WordWrap and m_RichText: the bytes 0 and 1, then two zero bytes.
    const size_t flags = 8 + 8 * 28 + 4 * 16 + 12 + 3 * 4;
    // The offset works out as 8 + 224 + 64 + 12 + 12 = 320. The two flags were given different
    // values so that swapped bytes would show.
    EXPECT_EQ(bytes[flags], 0);
    EXPECT_EQ(bytes[flags + 1], 1);
    EXPECT_EQ(bytes[flags + 2], 0);
    EXPECT_EQ(bytes[flags + 3], 0);

    Styled* read = Make<Styled>();
    EXPECT_EQ(ReadScriptObject(read, bytes), bytes.size());
    ASSERT_FALSE(read->m_Style.IsNull());
    EXPECT_EQ(read->m_Style->GetNative()->m_Name, "box");
    EXPECT_EQ(read->m_Style->GetNative()->m_FontSize, 14);
    EXPECT_EQ(read->m_Style->GetNative()->m_Padding.m_Top, 3);
    EXPECT_EQ(read->m_Style->GetNative()->StateAt(2)->m_TextColor.g, 0.5f);
    EXPECT_EQ(read->m_Style->m_AfterDeserializeCount, 1);
    EXPECT_EQ(read->m_After, 5);

    TypeTree tree;
    // No instance is passed: the class is enough for a description. Node 0 is the root, so node 1
    // is the first field, m_Style.
    DescribeScriptObject(nullptr, Styled::StaticClass(), tree);
    const TypeTreeData& data = tree.GetData();
    ASSERT_GE(data.m_Nodes.size(), 3u);
    EXPECT_STREQ(TypeTree_GetString(data, data.m_Nodes[1].m_TypeStrOffset), "GUIStyle");
    // The same object is read a second time, so the count goes from 1 to 2. A new style would have
    // started its own count, so this also shows that the existing style is filled rather than
    // replaced.
    SafeReadScriptObject(read, tree, bytes);
    EXPECT_EQ(read->m_Style->m_AfterDeserializeCount, 2) << "the converting reader calls the hook too";
}

TEST_F(GUIStyleRow, VisitsTheEightBackgroundsThenTheFontWhenRemapped)
{
    Styled* styled = Make<Styled>();
    styled->m_Style = ScriptRuntime::New<GUIStyle>();
    GUIStyleData& style = *styled->m_Style->GetNative();
    // Each background gets its own ID, from 2 for state 0 to 16 for state 7, so a wrong order
    // cannot go unnoticed.
    for (int i = 0; i < 8; ++i)
        style.StateAt(i)->m_Background.instanceID = 2 * (i + 1);
    style.m_Font.instanceID = 100;
    StyleReferenceFunctor functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(remap, styled, Styled::StaticClass());
    const int32_t expected[] = {2, 4, 6, 8, 10, 12, 14, 16, 100};
    ASSERT_EQ(functor.m_Seen.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(functor.m_Seen[i], expected[i]) << "reference " << i;
    // The functor's answers land in the native style itself: 100 becomes 1100 and the last
    // background's 16 becomes 1016.
    EXPECT_EQ(style.m_Font.instanceID, 1100);
    EXPECT_EQ(style.StateAt(7)->m_Background.instanceID, 1016);
}
} // namespace DirectMemoryTests
