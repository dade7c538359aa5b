// The inspector's component blocks, drawn in real GUI passes of a host behaviour: a new block closed and
// opened from the next pass (its background from the stored bottom edge), member rows (lines, the name
// column), method buttons (alignment, rows), the enumeration, boolean and text parameter editors, calls
// (results, a text that does not convert), a throwing getter ending the pass, every kind of member's
// height against the drawn advance, and the type labels.
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/DebugValueText.h"
#include "Libraries/Diagnostics/Console/Tests/DebugBlockTestScripts.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugConsole;
using OstrevanDiagnostics::DebugGuiScale;
using OstrevanDiagnostics::DebugGuiStyles;
using OstrevanDiagnostics::DebugMethodEntry;
using OstrevanDiagnostics::DebugValueText;
using OstrevanDiagnostics::InspectedComponent;
using QuarnEngine::GameObject;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIDrawCall;
using QuarnEngine::TextAnchor;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
namespace GUIRecording = QuarnEngine::GUIRecording;

namespace DebugConsoleBlocksTests
{
// Name of the object that carries the recorded components. Key builds the foldout key from this
// constant, not from the object, so after a rename it still gives the old key.
constexpr const char* kTargetName = "target";
// Wide enough for every name and label of the test components.
constexpr float kWideLayout = 2000.0f;

// A font of fixed boxes (every letter, digit and sign as wide): texts measure by their length.
constexpr float kBoxAdvance = 7.0f;

// Gives the characters 32 to 126 one box each, all with the same advance, so that a text's width
// depends on its length and not on its letters. The caller owns the font; TearDown destroys it.
TextRendering::Font* MakeBoxFont()
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    font->m_FontSize = 12;
    font->m_LineSpacing = 14.0f;
    TextRendering::FontImpl& impl = font->GetImpl();
    // Ascent 11 less descent -3 makes 14, the same as the line spacing set above.
    impl.m_Ascent = 11.0f;
    impl.m_Descent = -3.0f;
    for (uint32_t code = 32; code < 127; ++code)
    {
        TextRendering::CharacterInfo info;
        info.index = code;
        info.advance = kBoxAdvance;
        // The box runs from 11 down to the baseline and is 6 wide, which leaves 1 of the advance
        // of 7 free before the next box.
        info.vert = Rectf(0.0f, 11.0f, 6.0f, -11.0f);
        info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
        impl.m_CharacterRects.push_back(info);
    }
    font->AwakeFromLoad(AwakeFromLoadMode::Default);
    return font;
}

Ref<System::String> T(const std::string& text)
{
    return System::String::FromUtf8(text);
}

std::string ClassText(const Ref<InspectedComponent>& record)
{
    return record->componentType->ToString()->ToUtf8();
}

// Gives copies in the order of drawing, which stay usable after the recording is cleared.
std::vector<GUIDrawCall> CallsOf(GUICallKind kind)
{
    std::vector<GUIDrawCall> calls;
    for (const GUIDrawCall& call : GUIRecording::Calls())
        if (call.kind == kind)
            calls.push_back(call);
    return calls;
}

// Finds the first recorded call whose kind and whole text both match, or gives null. The pointer
// leads to the recording's own element, so read it before the next Pass, which clears the
// recording.
const GUIDrawCall* CallWithText(GUICallKind kind, const std::string& text)
{
    for (const GUIDrawCall& call : GUIRecording::Calls())
        if (call.kind == kind && call.text == text)
            return &call;
    return nullptr;
}

// Sets up what a block needs to be drawn for real: the GUI and text modules, a font with known
// widths, a host whose OnGUI runs the test's body, a console that never draws by itself and a
// target object for the components. A test usually makes a Record, opens its block with Open, runs
// Pass and then reads the recorded calls.
class BlocksTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    BlocksTest()
        : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll",
                            "DiagnosticsTests.dll"})
    {
    }

    static void SetUpTestSuite() { EnsureDiagnosticsTestScripts(); }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Read before any module is registered below, so that TearDown can put back just what was
        // installed before this test.
        m_PreviousTextModule = GetTextRenderingModule();
        // Modules stay loaded from one test to the next, so registering happens only while one is
        // absent. The text module found after that is kept in a static member, because TearDown
        // takes it out of use and the next test's SetUp has to install it again.
        if (!IsModuleLoaded_IMGUI() || !IsModuleLoaded_TextRendering())
        {
            if (!IsModuleLoaded_IMGUI())
                RegisterModule_IMGUI();
            if (!IsModuleLoaded_TextRendering())
                RegisterModule_TextRendering();
            InitializeModules();
            s_TextModule = GetTextRenderingModule();
        }
        SetTextRenderingModule(s_TextModule);
        m_ButtonAlignment = DebugGuiStyles::get_Button()->get_alignment();
        m_Font = MakeBoxFont();
        SetGUIDefaultFont(m_Font->GetInstanceID());
        ResetInput();
        Ref<GameObject> host = Made("gui");
        // Layout is switched off so that OnGUI does not run for a layout event as well. Tests that
        // count how often a pass reads a getter or runs a draw method rely on this.
        host->AddComponent<BlockPassHost>()->set_useGUILayout(false);
        // On an inactive object the console never wakes and never draws itself: the passes draw only the
        // blocks the tests ask for.
        Ref<GameObject> consoleObject = Made("console");
        consoleObject->SetActive(false);
        m_Console = consoleObject->AddComponent<DebugConsole>();
        m_Target = Made(kTargetName);
    }
    void TearDown() override
    {
        ResetInput();
        // The order matters: the default must stop naming the font, and the layouts cached over it
        // must go, before the font itself is destroyed.
        SetGUIDefaultFont(0);
        TextRendering::FlushTextMeshGenerators(); // the measured texts' layouts, cached over the font
        DestroySingleObject(m_Font);
        // Tests after these measure without text rendering, as they would without this fixture.
        SetTextRenderingModule(m_PreviousTextModule);
        // Method buttons leave their alignment on the shared style.
        DebugGuiStyles::get_Button()->set_alignment(m_ButtonAlignment);
        // Let go before the base fixture is torn down, so that the test holds no wrapper of its
        // objects past that point.
        m_Console = nullptr;
        m_Target = nullptr;
        ScriptAPIFixture::TearDown();
    }

    Ref<GameObject> Made(const char* name) { return WrapperOf<GameObject>(&MakeGameObject(name)); }
    // Adds a new component of the class to the target and makes its record. Several records of one
    // test therefore share the object's name, and only their classes keep their foldout keys
    // apart. A class without listed members would give a null record, which is reported as a
    // failure here but still returned.
    template <class T> Ref<InspectedComponent> Record(Ref<T>* component = nullptr)
    {
        Ref<T> added = m_Target->AddComponent<T>();
        if (component != nullptr)
            *component = added;
        Ref<InspectedComponent> record = InspectedComponent::Create(added, m_Target);
        EXPECT_FALSE(record.IsNull());
        return record;
    }
    // Has to build the same text as the console does for its foldouts: object name, separator,
    // class name. Otherwise Open would store a state that no block looks up.
    std::string Key(const Ref<InspectedComponent>& record)
    {
        return std::string(kTargetName) + DebugConsole::kBlockKeySeparator + ClassText(record);
    }
    // Stores the open state directly, so the very next pass draws the members without a tap and a
    // pass to answer it. An existing dictionary is kept, since it holds the states of the blocks
    // opened before.
    void Open(const Ref<InspectedComponent>& record)
    {
        m_Console->foldouts = m_Console->foldouts.IsNull()
                                  ? New<System::Collections::Generic::Dictionary<System::String, bool>>()
                                  : m_Console->foldouts;
        m_Console->foldouts->set_Item(T(Key(record)), true);
    }
    // What a GUI event of a pass gave for one block: the computed height and the drawn advance.
    struct Measured
    {
        float height = 0.0f;
        float advance = 0.0f;
    };
    // One repaint, then every queued event, each measuring and drawing the blocks one below the other as
    // the console's panel does; what the repaint gave for each block.
    std::vector<Measured> Pass(const std::vector<Ref<InspectedComponent>>& records, float width = kWideLayout)
    {
        // Filled only at the end of a repaint that ran through. If a getter raises midway it stays
        // empty, and that is how a test sees that the pass broke off.
        std::vector<Measured> repainted;
        GUIRecording::Clear();
        BlockPassBody() = [&]
        {
            const bool repaint = QuarnEngine::Event::get_current()->get_type() == QuarnEngine::EventType::Repaint;
            std::vector<Measured> measured;
            // Every height is taken before the first block is drawn, so an error while measuring
            // leaves no draw calls at all, not even those of the blocks before the failing one.
            for (const Ref<InspectedComponent>& record : records)
                measured.push_back(Measured{m_Console->BlockHeight(record), 0.0f});
            // The blocks start at x 3 and y 10; the edges that the tests expect are worked out
            // from these two numbers.
            OstrevanDiagnostics::DebugGuiLayout layout{3.0f, 10.0f, width};
            for (size_t i = 0; i < records.size(); ++i)
            {
                const float top = layout.y;
                layout = m_Console->DrawBlock(records[i], layout);
                measured[i].advance = layout.y - top;
            }
            // Events after the repaint run this body too, but their numbers are dropped, as a
            // click among them may already have changed what the block shows.
            if (repaint)
                repainted = measured;
        };
        // A click queued before the pass is answered only after the repaint. The recorded calls
        // thus show the state before the click, while the records and texts already hold the state
        // after it.
        IMGUITests::RepaintThenQueuedEvents();
        // The body refers to this call's parameters and locals, so it must be gone before they
        // are.
        BlockPassBody() = nullptr;
        return repainted;
    }
    // Clears what one test could hand to the next through global state: the body, the recording,
    // waiting clicks and events, and the control that holds the mouse. The last is part of the GUI
    // module's state, so it is touched only when that module is loaded.
    static void ResetInput()
    {
        BlockPassBody() = nullptr;
        GUIRecording::SetRecording(false);
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
        if (IsModuleLoaded_IMGUI())
            GetGUIState().m_SharedState->m_HotControl = 0;
    }

    static float RowHeight() { return DebugGuiScale::get_RowHeight(); }
    static float Spacing() { return DebugGuiScale::get_Spacing(); }
    // The space below a block, open or closed: half a row and half a spacing. With a row of 20 and
    // a spacing of 4 it would be 12.
    static float Gap() { return (RowHeight() + Spacing()) / 2.0f; }
    static float HeaderHeight()
    {
        // Empty content leaves no text to wrap, so the width of 1 adds no lines and the style
        // alone decides the height.
        return DebugGuiStyles::get_ConsoleSectionBox()->CalcHeight(QuarnEngine::GUIContent::get_none(), 1.0f);
    }
    static float ResultHeight()
    {
        return DebugGuiStyles::get_ResultValue()->CalcHeight(QuarnEngine::GUIContent::get_none(), 1.0f);
    }

    static inline TextRendering::ITextRendering* s_TextModule = nullptr;
    TextRendering::ITextRendering* m_PreviousTextModule = nullptr;
    TextRendering::Font* m_Font = nullptr;
    TextAnchor m_ButtonAlignment = TextAnchor::MiddleCenter;
    Ref<DebugConsole> m_Console;
    Ref<GameObject> m_Target;
};

// Searches by the reflected name and gives the first match, so overloads could not be told apart.
// An unknown name adds a failure to the test and gives null.
Ref<DebugMethodEntry> MethodNamed(const Ref<InspectedComponent>& record, const std::string& name)
{
    for (int32_t i = 0; i < record->methods->Count(); ++i)
        if ((*record->methods)[i]->method->get_Name()->ToUtf8() == name)
            return (*record->methods)[i];
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}
} // namespace DebugConsoleBlocksTests

using namespace DebugConsoleBlocksTests;

// Three passes are needed because the background takes its height from the bottom edge that the
// pass before left in the record. The first pass draws the closed block and answers the tap, the
// second draws the members over a background of height 0, and only the third has the full height.
TEST_F(BlocksTest, ANewBlockIsClosedAndShowsItsMembersFromThePassAfterItsHeaderIsTapped)
{
    const Ref<InspectedComponent> record = Record<BlockFields>();
    const std::string closedHeader = DebugConsole::kClosedHeaderPrefix + ClassText(record);
    GUIRecording::ClickOnce(closedHeader);
    const std::vector<Measured> first = Pass({record});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].advance, HeaderHeight() + Gap()) << "closed: the header and the gap";
    const std::vector<GUIDrawCall> headers = CallsOf(GUICallKind::Checkbox);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].text, closedHeader);
    EXPECT_EQ(headers[0].style, DebugGuiStyles::get_ConsoleSectionBox());
    EXPECT_TRUE(CallsOf(GUICallKind::Box).empty());
    EXPECT_TRUE(CallsOf(GUICallKind::Label).empty());
    // Find gives a pointer to the stored state, so null would mean that no state was ever stored
    // under this key, which is not the same as closed.
    const bool* open = m_Console->foldouts->Find(T(Key(record)));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(*open) << "the tap, answered after the repaint, is stored for the next pass";
    // While closed, the block ends at its header's lower edge: the start at y 10 plus the header.
    // The gap below is advanced over but is not part of the stored edge.
    const float headerBottom = 10.0f + HeaderHeight();
    EXPECT_FLOAT_EQ(record->bottom, headerBottom);

    const std::vector<Measured> second = Pass({record});
    ASSERT_NE(CallWithText(GUICallKind::Checkbox, DebugConsole::kOpenHeaderPrefix + ClassText(record)), nullptr);
    std::vector<GUIDrawCall> boxes = CallsOf(GUICallKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].rect.get_y(), headerBottom);
    EXPECT_FLOAT_EQ(boxes[0].rect.get_height(), 0.0f) << "the bottom edge stored while it was closed";
    for (const char* name : {"count", "note", "shared"})
        EXPECT_NE(CallWithText(GUICallKind::Label, name), nullptr) << name;
    // The advance includes the gap after the block, which the background does not cover, so it is
    // taken off again.
    const float membersBottom = 10.0f + second[0].advance - Gap();
    EXPECT_FLOAT_EQ(record->bottom, membersBottom);

    Pass({record});
    boxes = CallsOf(GUICallKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].rect.get_x(), 3.0f);
    EXPECT_FLOAT_EQ(boxes[0].rect.get_width(), kWideLayout);
    EXPECT_FLOAT_EQ(boxes[0].rect.get_height(), membersBottom - headerBottom) << "from the previous pass's bottom";
}

// A block's foldout is its game object's name and its class: renamed, the block is closed (a key never
// opened) and its header follows the state; the old name's state holds when the name comes back.
TEST_F(BlocksTest, ABlocksFoldoutFollowsItsGameObjectsName)
{
    const Ref<InspectedComponent> record = Record<BlockFields>();
    const std::string openHeader = DebugConsole::kOpenHeaderPrefix + ClassText(record);
    const std::string closedHeader = DebugConsole::kClosedHeaderPrefix + ClassText(record);
    Open(record);
    Pass({record});
    ASSERT_NE(CallWithText(GUICallKind::Checkbox, openHeader), nullptr);

    m_Target->set_name(T("renamed"));
    Pass({record});
    EXPECT_NE(CallWithText(GUICallKind::Checkbox, closedHeader), nullptr);
    EXPECT_EQ(CallWithText(GUICallKind::Label, "count"), nullptr);
    // The key is put together by hand here, because Key would still use the old name.
    const bool* renamed =
        m_Console->foldouts->Find(T(std::string("renamed") + DebugConsole::kBlockKeySeparator + ClassText(record)));
    // Drawing under the new name has stored a closed state for it; the key is present and false,
    // not absent.
    ASSERT_NE(renamed, nullptr);
    EXPECT_FALSE(*renamed);

    m_Target->set_name(T(kTargetName));
    Pass({record});
    EXPECT_NE(CallWithText(GUICallKind::Checkbox, openHeader), nullptr);
    EXPECT_NE(CallWithText(GUICallKind::Label, "count"), nullptr);
}

TEST_F(BlocksTest, MemberRowsTakeALinePerLineFeedAndCutTheNameColumnAtThreeQuartersOfTheRow)
{
    Ref<BlockEverything> everything;
    const Ref<InspectedComponent> record = Record<BlockEverything>(&everything);
    everything->lines = T("first\nsecond\nthird");
    Open(record);
    struct Case
    {
        const char* layout;
        float width;
        bool cut;
    };
    // The wide row holds the long name whole, and the narrow one is short enough that the limit of
    // three quarters applies.
    const Case cases[] = {{"wide", kWideLayout, false}, {"narrow", 200.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        Pass({record}, c.width);
        // The block's inset is taken off on both sides, so names, values and the three-quarter
        // limit all go by this smaller width.
        const float rowWidth = c.width - 2.0f * DebugConsole::kBlockInset;
        const std::string longName = "aMemberNameSoLongThatNoNameColumnCanHoldItWhole";
        // The measured width is rounded up to a whole unit: a name 329.2 wide would ask for a
        // column of 330.
        const float longNameWidth =
            std::ceil(DebugGuiStyles::get_MemberName()->CalcSize(New<QuarnEngine::GUIContent>(T(longName))).x);
        // Checks the case itself first, so that a change of font or style cannot quietly turn the
        // narrow case into a second wide one.
        ASSERT_EQ(c.cut, longNameWidth > 0.75f * rowWidth);
        const float column = c.cut ? 0.75f * rowWidth : longNameWidth;
        const GUIDrawCall* name = CallWithText(GUICallKind::Label, longName);
        const GUIDrawCall* value = CallWithText(GUICallKind::Label, std::string(DebugConsole::kValuePrefix) + "1");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_FLOAT_EQ(name->rect.get_x(), 3.0f + DebugConsole::kBlockInset);
        EXPECT_FLOAT_EQ(name->rect.get_width(), column);
        EXPECT_EQ(name->style, DebugGuiStyles::get_MemberName());
        EXPECT_FLOAT_EQ(value->rect.get_x(), name->rect.get_x() + column);
        EXPECT_FLOAT_EQ(value->rect.get_width(), rowWidth - column);
        EXPECT_FLOAT_EQ(value->rect.get_height(), RowHeight() - 3.0f);
        const GUIDrawCall* lines =
            CallWithText(GUICallKind::Label, std::string(DebugConsole::kValuePrefix) + "first\nsecond\nthird");
        ASSERT_NE(lines, nullptr);
        // A value's line is 3 lower than a full row, and each line feed adds another such line.
        // With a row of 20, one line takes 17 and these three take 51.
        EXPECT_FLOAT_EQ(lines->rect.get_height(), 3.0f * (RowHeight() - 3.0f));
        EXPECT_FLOAT_EQ(lines->rect.get_y(), value->rect.get_y() + RowHeight() - 3.0f);
        // The record keeps the uncut width in both cases. The limit belongs to the row's width and
        // is applied when drawing, so it must not be written back here.
        EXPECT_EQ(record->nameWidth, longNameWidth) << "the widest name measured";
    }
}

TEST_F(BlocksTest, AMemberWithoutAValueShowsTheNullText)
{
    const Ref<InspectedComponent> record = Record<BlockFields>();
    Open(record);
    Pass({record});
    EXPECT_NE(CallWithText(GUICallKind::Label, std::string(DebugConsole::kValuePrefix) + DebugConsole::kNullValueText),
              nullptr);
    // The entries follow the order of declaration, count, note, shared, so index 1 is the text
    // that was never set.
    EXPECT_EQ((*record->fields)[1]->valueText->ToUtf8(), DebugConsole::kNullValueText);
}

// A row keeps its value's text between passes only while the value reads alike: a changed number, a
// changed text, a -0 after a 0 (the same bits read alike, not equal numbers) and a text set from outside
// all show anew.
TEST_F(BlocksTest, AMemberRowsTextFollowsItsValueFromPassToPass)
{
    Ref<BlockFields> fields;
    const Ref<InspectedComponent> record = Record<BlockFields>(&fields);
    Open(record);
    // Reads the text kept in the entry, while drawn below looks for it among the recorded labels.
    // Checking both shows that the kept text and the one on screen change together.
    const auto shown = [&](int32_t field) { return (*record->fields)[field]->valueText->ToUtf8(); };
    const auto drawn = [](const std::string& valueText)
    { return CallWithText(GUICallKind::Label, std::string(DebugConsole::kValuePrefix) + valueText) != nullptr; };
    fields->count = 4;
    fields->note = System::String::FromUtf8("deck");
    BlockFields::shared = 0.0f;
    Pass({record});
    ASSERT_EQ(shown(0), "4");
    ASSERT_EQ(shown(1), "deck");

    fields->count = 5;
    fields->note = System::String::FromUtf8("cable");
    BlockFields::shared = -0.0f;
    Pass({record});
    EXPECT_EQ(shown(0), "5");
    EXPECT_TRUE(drawn("5"));
    EXPECT_EQ(shown(1), "cable");
    EXPECT_TRUE(drawn("cable"));
    // The expected text comes from the converter itself, so the test does not fix how a negative
    // zero is written.
    EXPECT_EQ(shown(2), DebugValueText::ToText(ScriptRuntime::Box(-0.0f))->ToUtf8());

    (*record->fields)[0]->valueText = System::String::FromUtf8("set elsewhere");
    Pass({record});
    EXPECT_EQ(shown(0), "5") << "a text set from outside is made again from the value";
    EXPECT_TRUE(drawn("5"));
    // The field is static and outlives its component, so its declared value is put back for the
    // tests that follow.
    BlockFields::shared = 0.5f;
}

// A row keeps its member's name (and a property's getter) from pass to pass; an entry pointed at another
// member shows that member's name and value from the next pass on.
TEST_F(BlocksTest, AMemberRowFollowsTheMemberItsEntryNames)
{
    Ref<BlockFields> fields;
    const Ref<InspectedComponent> fieldRecord = Record<BlockFields>(&fields);
    Ref<BlockProperties> properties;
    const Ref<InspectedComponent> propertyRecord = Record<BlockProperties>(&properties);
    Open(fieldRecord);
    Open(propertyRecord);
    fields->count = 4;
    fields->note = System::String::FromUtf8("deck");
    // Counts instead of searching, because after the entries are redirected two rows should carry
    // the same name, and one match would not prove it.
    const auto labelsNamed = [](const std::string& text)
    {
        size_t count = 0;
        for (const GUIDrawCall& call : CallsOf(GUICallKind::Label))
            count += call.text == text ? 1 : 0;
        return count;
    };
    Pass({fieldRecord, propertyRecord});
    ASSERT_EQ(labelsNamed("count"), 1u);
    // The row's name leaves out the getter's prefix: get_Level is shown as Level.
    ASSERT_EQ(labelsNamed("Level"), 1u);
    ASSERT_EQ((*propertyRecord->properties)[0]->valueText->ToUtf8(), "9");

    (*fieldRecord->fields)[0]->member = (*fieldRecord->fields)[1]->member;
    (*propertyRecord->properties)[0]->member = (*propertyRecord->properties)[1]->member;
    // Level changes as well, so that a row still using the getter it had kept would show 10 and
    // not the value of Ready.
    properties->level = 10;
    Pass({fieldRecord, propertyRecord});
    EXPECT_EQ(labelsNamed("count"), 0u);
    EXPECT_EQ(labelsNamed("note"), 2u);
    EXPECT_EQ((*fieldRecord->fields)[0]->valueText->ToUtf8(), "deck");
    EXPECT_EQ(labelsNamed("Level"), 0u);
    EXPECT_EQ(labelsNamed("Ready"), 2u);
    EXPECT_EQ((*propertyRecord->properties)[0]->valueText->ToUtf8(),
              OstrevanDiagnostics::DebugValueText::ToText(ScriptRuntime::Box(true))->ToUtf8());
}

TEST_F(BlocksTest, MethodButtonsCentreNamesThatFitAndRightAlignWiderOnes)
{
    const Ref<InspectedComponent> record = Record<BlockEverything>();
    Open(record);
    const std::string wideName = "AMethodNameWiderThanTheButtonRowOfANarrowPanel";
    struct Case
    {
        const char* layout;
        float width;
        TextAnchor alignment;
    };
    const float nameWidth = DebugGuiStyles::get_Button()->CalcSize(New<QuarnEngine::GUIContent>(T(wideName))).x;
    // The button's row is the layout less both insets. Adding the insets to the name's width thus
    // gives a row just as wide as the name, which still counts as fitting, and one unit less gives
    // the first width that does not.
    const Case cases[] = {
        {"wide", kWideLayout, TextAnchor::MiddleCenter},
        {"one pixel too narrow", nameWidth - 1.0f + 2.0f * DebugConsole::kBlockInset, TextAnchor::MiddleRight},
        {"exactly as wide", nameWidth + 2.0f * DebugConsole::kBlockInset, TextAnchor::MiddleCenter}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layout);
        Pass({record}, c.width);
        const std::vector<GUIDrawCall> buttons = CallsOf(GUICallKind::Button);
        ASSERT_FALSE(buttons.empty());
        // All method buttons share one style and each sets its alignment, so after a pass the
        // style tells only about the last button. The wide name must therefore be the last one
        // drawn.
        EXPECT_EQ(buttons.back().text, wideName) << "the last button drawn in the button style";
        EXPECT_EQ(buttons.back().style, DebugGuiStyles::get_Button());
        EXPECT_FLOAT_EQ(buttons.back().rect.get_height(), DebugGuiScale::get_LargeRowHeight());
        EXPECT_EQ(DebugGuiStyles::get_Button()->get_alignment(), c.alignment) << "the setting stays on the style";
    }
}

TEST_F(BlocksTest, MethodRowsFollowTheButtonByParameterAndResult)
{
    const Ref<InspectedComponent> record = Record<BlockMethods>();
    Open(record);
    Pass({record});
    const std::vector<GUIDrawCall> buttons = CallsOf(GUICallKind::Button);
    auto buttonY = [&](const std::string& name)
    {
        for (const GUIDrawCall& call : buttons)
            if (call.text == name)
                return call.rect.get_y();
        ADD_FAILURE() << "no button " << name;
        return 0.0f;
    };
    const float large = DebugGuiScale::get_LargeRowHeight();
    EXPECT_FLOAT_EQ(buttonY("Add") - buttonY("Poke"), large + Spacing()) << "no parameters, no result";
    // Add takes its button and a spacing, one row for each of its two parameters, then the result
    // and a closing spacing. With 30 for the large row, 4 for the spacing, 20 for a row and 22 for
    // the result, that is 30 + 4 + 40 + 22 + 4 = 100.
    EXPECT_FLOAT_EQ(buttonY("Describe") - buttonY("Add"),
                    large + Spacing() + 2.0f * RowHeight() + ResultHeight() + Spacing());

    // Add's rows: a label and a text editor per parameter, then the result caption before any call.
    const GUIDrawCall* first =
        CallWithText(GUICallKind::Label, std::string("first") + DebugConsole::kParameterTypeOpening +
                                             DebugConsole::kIntegerTypeLabel + DebugConsole::kParameterTypeClosing);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->rect.get_y(), buttonY("Add") + large + Spacing());
    EXPECT_FLOAT_EQ(first->rect.get_width(), static_cast<float>(DebugConsole::TextWidth(T(first->text))));
    EXPECT_EQ(first->style, DebugGuiStyles::get_Label());
    const std::vector<GUIDrawCall> editors = CallsOf(GUICallKind::TextInput);
    // Later methods have text editors too, so only a lower bound is checked. The first two belong
    // to Add, since Poke, the one method before it, has no parameters.
    ASSERT_GE(editors.size(), 2u);
    EXPECT_EQ(editors[0].text, "0");
    EXPECT_FLOAT_EQ(editors[0].rect.get_x(), first->rect.get_x() + first->rect.get_width());
    EXPECT_EQ(editors[0].style, DebugGuiStyles::get_TextField());
    const GUIDrawCall* pending = CallWithText(GUICallKind::Label, std::string(DebugConsole::kResultPendingCaption) +
                                                                      DebugConsole::kIntegerTypeLabel);
    ASSERT_NE(pending, nullptr);
    // The caption stands below both parameter rows, the first of which starts at this label.
    EXPECT_FLOAT_EQ(pending->rect.get_y(), first->rect.get_y() + 2.0f * RowHeight());
    EXPECT_EQ(pending->style, DebugGuiStyles::get_ResultCaption());
}

TEST_F(BlocksTest, AParameterLabelWiderThanThreeQuartersOfTheRowLosesItsLastCharacters)
{
    const Ref<InspectedComponent> record = Record<BlockMethods>();
    Open(record);
    const float width = 300.0f;
    Pass({record}, width);
    const std::string full = std::string("aParameterWhoseNameIsFarTooLongForTheLabelColumnOfAnyRow") +
                             DebugConsole::kParameterTypeOpening + DebugConsole::kIntegerTypeLabel +
                             DebugConsole::kParameterTypeClosing;
    const float limit = 0.75f * (width - 2.0f * DebugConsole::kBlockInset);
    ASSERT_GT(static_cast<float>(DebugConsole::TextWidth(T(full))), limit);
    const std::vector<GUIDrawCall> labels = CallsOf(GUICallKind::Label);
    const GUIDrawCall* cut = nullptr;
    // The cut label is known by being a beginning of the full text. An empty text begins every
    // text, so labels of fewer than two characters are passed over.
    for (const GUIDrawCall& call : labels)
        if (call.text.size() > 1 && full.compare(0, call.text.size(), call.text) == 0)
            cut = &call;
    ASSERT_NE(cut, nullptr);
    EXPECT_LT(cut->text.size(), full.size());
    EXPECT_LE(cut->rect.get_width(), limit);
    EXPECT_FLOAT_EQ(cut->rect.get_width(), static_cast<float>(DebugConsole::TextWidth(T(cut->text))));
    // One character more than was drawn must already be too wide, which proves that trimming
    // stopped at the longest text that fits. The text is known to be shorter than the full one
    // here, so there is a next character.
    const std::string oneMore = full.substr(0, cut->text.size() + 1);
    EXPECT_GT(static_cast<float>(DebugConsole::TextWidth(T(oneMore))), limit) << "only as many as needed go";
}

TEST_F(BlocksTest, ARowTooNarrowForEvenAnEmptyLabelDrawsItEmpty)
{
    const Ref<InspectedComponent> record = Record<BlockMethods>();
    Open(record);
    // The spacing alone is wider than three quarters of the row: trimming stops at the empty label.
    const float width = 2.0f * DebugConsole::kBlockInset + 1.0f;
    ASSERT_GT(DebugGuiScale::get_SpacingPixels(), 0.75f * (width - 2.0f * DebugConsole::kBlockInset));
    const std::vector<Measured> measured = Pass({record}, width);
    ASSERT_EQ(measured.size(), 1u);
    // Even when nothing fits, measuring and drawing must still agree on the height.
    EXPECT_FLOAT_EQ(measured[0].height, measured[0].advance);
    int32_t parameterLabels = 0;
    for (const GUIDrawCall& call : CallsOf(GUICallKind::Label))
        if (call.style == DebugGuiStyles::get_Label())
        {
            ++parameterLabels;
            EXPECT_EQ(call.text, "");
            EXPECT_FLOAT_EQ(call.rect.get_width(), static_cast<float>(DebugGuiScale::get_SpacingPixels()));
        }
    // Add has two parameters, Describe three, Half and Configure one each, which makes seven.
    EXPECT_EQ(parameterLabels, 7) << "every parameter's label";
}

TEST_F(BlocksTest, TheEnumerationEditorShowsAFirstNameForAStrayTextAndCyclesBackToTheFirstName)
{
    const Ref<InspectedComponent> record = Record<BlockMethods>();
    Open(record);
    const Ref<OstrevanDiagnostics::DebugParameterEntry> mode = (*MethodNamed(record, "Describe")->parameters)[0];
    // An enumeration parameter starts at the least value, not at the first name: Steady is 0,
    // though Slow is declared before it.
    EXPECT_EQ(mode->text->ToUtf8(), "Steady") << "the member of the least value";
    mode->text = T("Sideways");
    Pass({record});
    EXPECT_EQ(mode->text->ToUtf8(), "Slow") << "a text that is no name becomes the first name at once";
    // Declaration order, not value order: Slow (2), Steady (0), Fast (1).
    for (const char* expected : {"Steady", "Fast", "Slow", "Steady"})
    {
        GUIRecording::ClickOnce(DebugConsole::kNextNameCaption);
        Pass({record});
        EXPECT_EQ(mode->text->ToUtf8(), expected);
    }
    const GUIDrawCall* shown = CallWithText(GUICallKind::Label, "Slow"); // drawn before the last click
    const GUIDrawCall* next = CallWithText(GUICallKind::Button, DebugConsole::kNextNameCaption);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(next, nullptr);
    // The right end of the row: the layout's start at 3 plus its width, less the inset on that
    // side. The button takes the last two row heights of it and the name's field fills the space
    // up to the button.
    const float rowEnd = 3.0f + kWideLayout - DebugConsole::kBlockInset;
    EXPECT_FLOAT_EQ(next->rect.get_width(), 2.0f * RowHeight());
    EXPECT_FLOAT_EQ(next->rect.get_x(), rowEnd - 2.0f * RowHeight());
    EXPECT_FLOAT_EQ(shown->rect.get_x() + shown->rect.get_width(), next->rect.get_x());
    EXPECT_EQ(shown->style, DebugGuiStyles::get_TextField());
}

TEST_F(BlocksTest, TheBooleanEditorFlipsBetweenTheTextsThatReadBackAsTrueAndFalse)
{
    Ref<BlockMethods> methods;
    const Ref<InspectedComponent> record = Record<BlockMethods>(&methods);
    Open(record);
    const Ref<DebugMethodEntry> describe = MethodNamed(record, "Describe");
    const Ref<OstrevanDiagnostics::DebugParameterEntry> loud = (*describe->parameters)[1];
    Pass({record});
    EXPECT_EQ(loud->text->ToUtf8(), DebugConsole::kFalseText) << "a text other than the true text is off";
    // The three clicks turn the value on, off and on again. It ends as true, which the call below
    // needs for its exclamation mark.
    for (const char* expected : {OstrevanDiagnostics::DebugValueText::kTrueText, DebugConsole::kFalseText,
                                 OstrevanDiagnostics::DebugValueText::kTrueText})
    {
        GUIRecording::ClickOnce("");
        Pass({record});
        EXPECT_EQ(loud->text->ToUtf8(), expected);
    }
    (*describe->parameters)[2]->text = T(" now");
    // Steady is the untouched starting value of mode, the mark comes from loud, and the label is
    // added as typed, with its space.
    EXPECT_EQ(m_Console->CallMethod(record, describe)->ToUtf8(), "Steady! now")
        << "the editors' texts read back as the arguments";
}

TEST_F(BlocksTest, ACallShowsItsResultAndAVoidCallGivesAnEmptyText)
{
    Ref<BlockMethods> methods;
    const Ref<InspectedComponent> record = Record<BlockMethods>(&methods);
    Open(record);
    const Ref<DebugMethodEntry> add = MethodNamed(record, "Add");
    (*add->parameters)[0]->text = T("2");
    (*add->parameters)[1]->text = T("40");
    GUIRecording::ClickOnce("Add");
    Pass({record});
    EXPECT_EQ(methods->adds, 1);
    EXPECT_EQ(add->resultText->ToUtf8(), "42");
    // The first pass made the call only after its repaint, so its recording still shows the row
    // without a result. Another pass is needed to see the caption and the value.
    Pass({record});
    const GUIDrawCall* caption =
        CallWithText(GUICallKind::Label, std::string(DebugConsole::kResultCaptionOpening) +
                                             DebugConsole::kIntegerTypeLabel + DebugConsole::kResultCaptionClosing);
    const GUIDrawCall* result = CallWithText(GUICallKind::Label, "42");
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_FLOAT_EQ(result->rect.get_x(), caption->rect.get_x() + caption->rect.get_width());
    EXPECT_EQ(result->style, DebugGuiStyles::get_ResultValue());

    // Poke returns nothing and gives an empty text, whereas Nothing below returns a null text and
    // gives the null text, so the two outcomes stay distinct.
    EXPECT_EQ(m_Console->CallMethod(record, MethodNamed(record, "Poke"))->ToUtf8(), "");
    EXPECT_EQ(methods->pokes, 1);
    (*MethodNamed(record, "Half")->parameters)[0]->text = T("5");
    // The call goes through the same record although the method needs no object: 5 / 2.0 = 2.5.
    EXPECT_EQ(m_Console->CallMethod(record, MethodNamed(record, "Half"))->ToUtf8(), "2.5") << "a static method";
    EXPECT_EQ(m_Console->CallMethod(record, MethodNamed(record, "Nothing"))->ToUtf8(), DebugConsole::kNullValueText);
}

TEST_F(BlocksTest, AParameterTextThatDoesNotConvertCallsNothing)
{
    Ref<BlockMethods> methods;
    const Ref<InspectedComponent> record = Record<BlockMethods>(&methods);
    Open(record);
    const Ref<DebugMethodEntry> add = MethodNamed(record, "Add");
    (*add->parameters)[1]->text = T("four");
    // The first parameter still reads as a number and only the second does not, yet nothing is
    // called, because all arguments are built before the call. Called directly, CallMethod lets
    // the error out to its caller.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { m_Console->CallMethod(record, add); }).className, "FormatException");
    EXPECT_EQ(methods->adds, 0);
    EXPECT_TRUE(add->resultText.IsNull() || add->resultText->ToUtf8().empty());

    // Emptied so that the entry looked for below can only come from the click. Within a pass the
    // same error ends up in the log and does not reach the test.
    m_Log.Clear();
    GUIRecording::ClickOnce("Add");
    Pass({record});
    EXPECT_EQ(methods->adds, 0);
    EXPECT_TRUE(m_Log.HasEntryContaining("FormatException")) << m_Log.GetConsoleText().c_str();
}

TEST_F(BlocksTest, AThrowingGetterEndsThePassIsLoggedAndTheNextPassStartsAfresh)
{
    Ref<BlockProperties> properties;
    const Ref<InspectedComponent> record = Record<BlockProperties>(&properties);
    Open(record);
    properties->broken = true;
    m_Log.Clear();
    const std::vector<Measured> broken = Pass({record});
    EXPECT_TRUE(broken.empty()) << "the pass ended before the block was measured";
    EXPECT_TRUE(CallsOf(GUICallKind::Checkbox).empty()) << "measuring comes first, so nothing was drawn";
    // Properties are read in the order of declaration, Level, Ready, Fragile, Later. The getter of
    // Later counts its own reads, so 0 proves that reading stopped at Fragile.
    EXPECT_EQ(properties->laterReads, 0) << "the property after the throwing one is never read";
    EXPECT_TRUE(m_Log.HasEntryContaining("the fragile property broke")) << m_Log.GetConsoleText().c_str();

    properties->broken = false;
    const std::vector<Measured> mended = Pass({record});
    ASSERT_EQ(mended.size(), 1u);
    EXPECT_FLOAT_EQ(mended[0].height, mended[0].advance);
    for (const char* name : {"Level", "Ready", "Fragile", "Later"})
        EXPECT_NE(CallWithText(GUICallKind::Label, name), nullptr) << name;
    // The count was still 0 after the broken pass. BlockHeight makes it 1 and DrawBlock 2, and no
    // queued event adds further reads.
    EXPECT_EQ(properties->laterReads, 2) << "read to measure and to draw";
}

// The height computed before drawing must equal the advance made by drawing, or blocks laid out by
// their heights would overlap or drift apart. The records cover fields, properties, methods and
// draw methods, alone and together, closed and open, in a wide and a narrow layout.
TEST_F(BlocksTest, EveryKindOfMemberIsMeasuredAsHighAsItIsDrawn)
{
    Ref<BlockFields> fields;
    Ref<BlockDrawing> drawing;
    Ref<BlockEverything> everything;
    const std::vector<Ref<InspectedComponent>> records = {Record<BlockFields>(&fields), Record<BlockProperties>(),
                                                          Record<BlockMethods>(), Record<BlockDrawing>(&drawing),
                                                          Record<BlockEverything>(&everything)};
    // Texts of two and four lines make the value rows differ in height, so counting every row as
    // one line would fail.
    fields->note = T("one\ntwo");
    everything->lines = T("a\nb\nc\nd");
    (*MethodNamed(records[2], "Add")->parameters)[0]->text = T("1");
    m_Console->CallMethod(records[2], MethodNamed(records[2], "Add"));
    // Closed comes first, because new blocks start closed and Open only ever opens them; the other
    // order would leave nothing closed to measure.
    for (const bool open : {false, true})
    {
        if (open)
            for (const Ref<InspectedComponent>& record : records)
                Open(record);
        for (const float width : {kWideLayout, 120.0f})
        {
            const std::vector<Measured> measured = Pass(records, width);
            ASSERT_EQ(measured.size(), records.size());
            for (size_t i = 0; i < records.size(); ++i)
            {
                SCOPED_TRACE(testing::Message()
                             << ClassText(records[i]) << (open ? " open" : " closed") << " width " << width);
                EXPECT_FLOAT_EQ(measured[i].height, measured[i].advance);
                // A closed block is the header and the gap and no more, so a greater height must
                // go with the open state in both directions.
                EXPECT_EQ(measured[i].height > HeaderHeight() + Gap(), open);
            }
        }
    }
    // DrawRows takes two rows of 17 and DrawPlain one of 42.5, together 76.5. These are the
    // methods' own heights, not those of the console's rows.
    const float drawRows = 2.0f * 17.0f + 2.5f * 17.0f;
    const std::vector<Measured> last = Pass({records[3]});
    EXPECT_FLOAT_EQ(last[0].height, HeaderHeight() + drawRows + Gap()) << "draw methods alone take their own rows";
    // The earlier passes raised both counters, so they start again from 0 to count this one pass
    // alone.
    drawing->drawn = drawing->measured = 0;
    Pass({records[3]});
    EXPECT_EQ(drawing->measured, 1) << "run once to measure a pass";
    EXPECT_EQ(drawing->drawn, 1) << "and once to draw";
    EXPECT_NE(CallWithText(GUICallKind::Label, "drawn row"), nullptr);
}

TEST_F(BlocksTest, TypeLabelsAreShortForTheKnownTypesAndTheNameForOthers)
{
    struct Case
    {
        Ref<System::Type> type;
        std::string label;
    };
    // Both integer widths share one label, while float and double have their own. The last two
    // have no short label and show the bare type name, without its namespace.
    const Case cases[] = {
        {TypeOf<System::String>(), DebugConsole::kTextTypeLabel},
        {TypeOf<int32_t>(), DebugConsole::kIntegerTypeLabel},
        {TypeOf<int64_t>(), DebugConsole::kIntegerTypeLabel},
        {TypeOf<bool>(), DebugConsole::kBooleanTypeLabel},
        {TypeOf<float>(), DebugConsole::kSingleTypeLabel},
        {TypeOf<double>(), DebugConsole::kDoubleTypeLabel},
        {TypeOf<void>(), DebugConsole::kVoidTypeLabel},
        {TypeOf<GameObject>(), DebugConsole::kGameObjectTypeLabel},
        {TypeOf<BlockMode>(), "BlockMode"},
        {TypeOf<QuarnEngine::Vector2>(), "Vector2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type->get_FullName()->ToUtf8());
        EXPECT_EQ(DebugConsole::TypeLabel(c.type)->ToUtf8(), c.label);
    }
}
} // namespace DiagnosticsTests
