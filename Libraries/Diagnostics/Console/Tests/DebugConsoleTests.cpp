// The developer console in real GUI passes: waking hidden with its first two log entries, capturing
// while hidden, the log section alone under an empty tag list and the button column, the translucency
// toggle rebuilding the styles, touch dragging (where it may start, which finger, a touch without its
// own time), a scene load closing it; the display text of a log entry by type; and the GUI's scroll
// area (clamping, the clip shift, an end without a begin).
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/Tests/DebugConsoleTestScripts.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Diagnostics/DebugGui/Tests/PaddedSkin.h"
#include "Libraries/Diagnostics/DebugGui/Tests/SharedStylesReset.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugConsole;
using OstrevanDiagnostics::DebugGuiScale;
using OstrevanDiagnostics::DebugGuiStyles;
using OstrevanDiagnostics::DebugLogEntry;
using QuarnEngine::GUI;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIDrawCall;
using QuarnEngine::LogType;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
namespace GUIRecording = QuarnEngine::GUIRecording;

namespace DebugConsoleTestsCpp
{
// A null string reads as "<null>", so an expectation of "" also proves that the string exists;
// null and empty never compare equal here.
std::string ConsoleText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// The header's text changes with the state of the log section: the prefix is the shown or the
// hidden one, the title stays. Tests use the result both to find the header among the drawn calls
// and to name the control to click, so the prefix has to match the state before the click.
std::string LogHeader(const char* prefix)
{
    return std::string(prefix) + DebugConsole::kLogTitle;
}

// Every slot of the touch table and the frame's touches empty.
struct TouchTable
{
    // The table is emptied before legacy touches are switched on, so the test starts with no
    // finger down.
    TouchTable()
    {
        ResetInputState();
        SetLegacyTouchEnabled(true);
    }
    // The reset matters even after a passing test: the drag test never ends finger 3, which would
    // otherwise still be down for the next test that reads touches.
    ~TouchTable()
    {
        ResetInputState();
        SetLegacyTouchEnabled(false);
    }
};

// A landscape screen of this size.
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

// Fixture that gives each test its own screen, managers, skin and empty GUI state. A test makes a
// console or a GUI host, runs passes and compares the recorded draw calls with the console's
// state. What SetUp puts into process-wide slots and statics, TearDown takes out again, so both
// have to be changed together.
class DebugConsoleTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    DebugConsoleTest()
        : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll",
                            "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll", "DebugConsoleTests.dll"})
    {
    }

    static void SetUpTestSuite()
    {
        // The comma expression turns the registration into the initializer of a static, so it runs
        // once per process even when the suite is set up again, as with repeated runs. It runs
        // before any fixture of the suite is constructed, and the constructor names the registered
        // "DebugConsoleTests.dll".
        static const bool s_Registered = (RegisterDebugConsoleTestScripts(), true);
        (void)s_Registered;
    }

    // The current skin: plain padded styles in the slots the console copies.
    void UseSkin()
    {
        // A failed assertion here returns from this helper alone. Called from SetUp it still stops
        // the test, because gtest skips the body after a fatal failure in SetUp; called from a
        // test body, the caller goes on.
        const Ref<QuarnEngine::GUISkin> skin = DiagnosticsTestSupport::ApplyPaddedSkin();
        ASSERT_FALSE(skin.IsNull());
        Keep(static_cast<::Object*>(skin->GetCachedPtr()));
    }

    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so that script objects can be made
        // and destroyed at every step between.
        ScriptAPIFixture::SetUp();
        m_Screen.emplace(kScreenWidth, kScreenHeight);
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        // Each manager is placed in its context slot after its Reset, and where AwakeFromLoad is
        // called the slot is filled first. TearDown walks the slots in the opposite order.
        SetManagerInContext(kTagManagerSlot, m_Tags);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Quality = Object::Produce<::QualitySettings>();
        m_Quality->Reset(); // the built-in levels
        SetManagerInContext(kQualitySettingsSlot, m_Quality);
        Ostrevan::LogMessageHook::ResetForTests();
        ResetGUI();
        UseSkin();
    }

    void TearDown() override
    {
        // This has to come first: the GUI body may be a lambda that captured the test's locals by
        // reference, and those are gone by now. No pass may run before it is dropped.
        ResetGUI();
        // The objects go while the managers are still in their slots, since a console being
        // destroyed can still reach for them. The check skips an object that a test destroyed
        // itself, as the scene load test does.
        for (Ref<QuarnEngine::GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        m_Console = nullptr;
        // The shared styles the console built from this test's skin are not left to later tests.
        DiagnosticsTestSupport::ForgetSharedStyles();
        QuarnEngine::GUISkin::ResetStatics();
        Ostrevan::LogMessageHook::ResetForTests();
        // The event is static. Emptying it keeps handlers from reaching later tests and lets the
        // scene load test take a null event as proof that the console has left it.
        QuarnEngine::SceneManagement::SceneManager::sceneLoaded = nullptr;
        // Each slot is emptied before its manager is destroyed, so a lookup through the context
        // never finds a dead pointer.
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        DestroySingleObject(m_Quality);
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
        m_Screen.reset();
        ScriptAPIFixture::TearDown();
    }

    // Brings the GUI's static state back to nothing pending: no body, no recorded calls, no armed
    // click, no queued event. It runs on both sides of a test, so a test that stopped halfway
    // leaves nothing behind.
    static void ResetGUI()
    {
        ConsoleGUIBody() = nullptr;
        GUIRecording::SetRecording(false);
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
        // Zero means that no control holds the mouse. A press left without its release would
        // otherwise keep other controls from answering clicks.
        GetGUIState().m_SharedState->m_HotControl = 0;
    }

    Ref<QuarnEngine::GameObject> Make(const char* name, bool active)
    {
        Ref<QuarnEngine::GameObject> go = New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        // The object is listed before anything else happens to it, so TearDown destroys it even
        // when the test ends early on a failed assertion.
        m_Objects.push_back(go);
        go->SetActive(active);
        return go;
    }

    // The console on an object of its own, woken with the tags set (as the scene would set them).
    Ref<DebugConsole> MakeConsole(std::vector<const char*> tags = {})
    {
        // The object is made inactive so that adding the component does not wake the console yet.
        // The tags go in while it sleeps, and SetActive(true) then wakes it with the list
        // complete; on an active object it would wake before the tags arrived.
        Ref<QuarnEngine::GameObject> go = Make("console", false);
        m_Console = go->AddComponent<DebugConsole>();
        for (const char* tag : tags)
            m_Console->tags->Add(System::String::FromUtf8(tag));
        go->SetActive(true);
        return m_Console;
    }

    // A host whose GUI passes run the body, one call per repaint (no layout pass).
    void MakeHost()
    {
        // The host's object is active from the start, so its OnGUI may run before a test has set a
        // body; it does nothing while the body is empty.
        Ref<ConsoleGUIHost> host = Make("gui host", true)->AddComponent<ConsoleGUIHost>();
        host->set_useGUILayout(false);
    }

    // A repaint, then every queued event (the clicks the repaint queued); drawing goes to a null device.
    static void Pass()
    {
        IMGUITests::RepaintThenQueuedEvents();
    }

    // A click on the control drawn with the text in the next pass; the calls that pass drew.
    static std::vector<GUIDrawCall> ClickPass(const std::string& text)
    {
        // Clearing first limits the result to this pass, and the click has to be armed before the
        // pass because the repaint is what finds the control by its text. The click is handled
        // after that repaint, so the returned calls show the state before it; its effect on the
        // drawing shows in the next pass.
        GUIRecording::Clear();
        GUIRecording::ClickOnce(text);
        Pass();
        return GUIRecording::Calls();
    }

    static std::vector<GUIDrawCall> DrawPass()
    {
        GUIRecording::Clear();
        Pass();
        return GUIRecording::Calls();
    }

    // The log lines a pass drew, in order.
    static std::vector<std::string> LogLines(const std::vector<GUIDrawCall>& calls)
    {
        // A log line is told from other labels by its style being the one get_LogLine returns now.
        // Calls recorded before the styles were rebuilt would therefore match nothing, so filter
        // them before a change of opacity.
        std::vector<std::string> lines;
        for (const GUIDrawCall& call : calls)
            if (call.kind == GUICallKind::Label && call.style == DebugGuiStyles::get_LogLine())
                lines.push_back(call.text);
        return lines;
    }

    // The display texts of the console's log, in order.
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < m_Console->log->Count(); ++i)
        {
            Ref<DebugLogEntry> entry = (*m_Console->log)[i];
            // An entry's text stays empty until it is built, so it is built here even if no pass
            // has drawn it. This changes the entry, so a check that the text is still unbuilt has
            // to come before this call.
            entry->BuildText();
            texts.push_back(ConsoleText(entry->text));
        }
        return texts;
    }

    // The gap above the log when there are no component blocks. With a row height of 40 and a
    // spacing of 4, for example, it is (40 + 4) / 2 = 22, and the log header starts one more
    // spacing down, at 26.
    static float HalfRowGap() { return (DebugGuiScale::get_RowHeight() + DebugGuiScale::get_Spacing()) / 2.0f; }

    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
    Ref<DebugConsole> m_Console;
    // The four managers are raw pointers owned by the fixture: SetUp produces them, and TearDown
    // destroys each one after clearing its slot.
    TagManager* m_Tags = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    ::QualitySettings* m_Quality = nullptr;
    // Optional so that the test screen lives from SetUp to TearDown, inside the base fixture's own
    // set-up and tear-down, rather than as long as the fixture object.
    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
};
} // namespace DebugConsoleTestsCpp

using namespace DebugConsoleTestsCpp;

TEST_F(DebugConsoleTest, WakingHidesItWithTheFrameEntryThenTheQualityLineAndCapturesFromThen)
{
    // The frame count is read before waking because the first entry's message begins with it; no
    // frame passes in between, so the two numbers agree.
    const int32_t frame = QuarnEngine::Time::get_frameCount();
    const Ref<DebugConsole> console = MakeConsole();
    EXPECT_FALSE(console->get_enabled()) << "hidden from the end of waking";
    ASSERT_EQ(console->log->Count(), 2);
    const Ref<DebugLogEntry> first = (*console->log)[0];
    EXPECT_EQ(ConsoleText(first->message), std::to_string(frame) + DebugConsole::kStartedText);
    EXPECT_EQ(ConsoleText(first->stackTrace), "");
    EXPECT_EQ(first->logType, LogType::Log);
    EXPECT_EQ(ConsoleText(first->text), "") << "the display text waits until needed";
    const Ref<DebugLogEntry> second = (*console->log)[1];
    const Ref<System::Array<System::String>> names = QuarnEngine::QualitySettings::get_names();
    // Guards the indexing by quality level below, which needs at least one name.
    ASSERT_GT(names->Length(), 0);
    EXPECT_EQ(ConsoleText(second->message),
              DebugConsole::kQualityText + ConsoleText((*names)[QuarnEngine::QualitySettings::GetQualityLevel()]));
    EXPECT_EQ(second->logType, LogType::Log);

    // The console is disabled at this point, so an entry count going from 2 to 3 shows that
    // capturing does not depend on it being enabled.
    QuarnEngine::Debug::LogWarning(SCRIPT_STR("hidden and heard"));
    ASSERT_EQ(console->log->Count(), 3);
    EXPECT_EQ(ConsoleText((*console->log)[2]->message), "hidden and heard");
    EXPECT_EQ((*console->log)[2]->logType, LogType::Warning);
    EXPECT_TRUE(console->components.IsNull()) << "no component list while hidden";
}

TEST_F(DebugConsoleTest, AnEmptyTagListShowsOnlyTheLogSectionBesideTheButtonColumn)
{
    const Ref<DebugConsole> console = MakeConsole();
    console->set_enabled(true);
    ASSERT_FALSE(console->components.IsNull());
    EXPECT_EQ(console->components->Count(), 0);
    DrawPass(); // the first pass builds the styles before they can be compared
    const std::vector<GUIDrawCall> calls = DrawPass();

    const float width = static_cast<float>(QuarnEngine::Screen::get_width());
    const float height = static_cast<float>(QuarnEngine::Screen::get_height());
    // The button column takes a tenth of the width and the panel the rest. On the 1280 x 720
    // screen the panel is 1152 wide, the buttons are 128 x 72, and the log header is 1152 - 15 - 3
    // = 1134 wide.
    const float panel = width - 0.1f * width;
    const float bw = 0.1f * width;
    const float bh = 0.1f * height;
    const std::vector<std::string> texts = LogTexts();
    // One panel box, one log header, a label per entry and four buttons: 8 calls for the two
    // waking entries. It is an assertion because the checks below index into the calls.
    ASSERT_EQ(calls.size(), 2 + texts.size() + 4);
    EXPECT_EQ(calls[0].kind, GUICallKind::Box);
    EXPECT_TRUE(calls[0].style == DebugGuiStyles::get_ConsolePanelBox());
    EXPECT_TRUE(calls[0].rect == (Rect{0.0f, 0.0f, 10000000.0f, 10000000.0f}));
    // The log header straight after the half-row gap and the spacing: no block above it.
    EXPECT_EQ(calls[1].kind, GUICallKind::Checkbox);
    EXPECT_EQ(calls[1].text, LogHeader(DebugConsole::kLogShownPrefix));
    EXPECT_TRUE(calls[1].style == DebugGuiStyles::get_ConsoleSectionBox());
    EXPECT_FLOAT_EQ(calls[1].rect.get_x(), 3.0f);
    EXPECT_FLOAT_EQ(calls[1].rect.get_y(), HalfRowGap() + DebugGuiScale::get_Spacing());
    EXPECT_FLOAT_EQ(calls[1].rect.get_width(), panel - 15.0f - 3.0f);
    // The first line starts at the header's bottom edge, and each next one at the bottom of the
    // line before, with no spacing added. Heights come from the drawn calls, so lines of different
    // heights are followed too.
    float y = calls[1].rect.get_y() + calls[1].rect.get_height();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(i);
        const GUIDrawCall& line = calls[2 + i];
        EXPECT_EQ(line.kind, GUICallKind::Label);
        EXPECT_EQ(line.text, texts[i]);
        EXPECT_FLOAT_EQ(line.rect.get_x(), 3.0f);
        EXPECT_FLOAT_EQ(line.rect.get_y(), y) << "lines follow one another";
        y += line.rect.get_height();
    }

    struct Button
    {
        GUICallKind kind;
        const char* caption;
        float top;
    };
    // The order is that of drawing, not of position. With bh = 72 the tops are 0 for close, 2 * 74
    // + 60 = 208 for to-top, 3 * 74 + 60 = 282 for to-bottom and 72 + 22 = 94 for the translucency
    // toggle, which is drawn last yet sits second from the top.
    const Button buttons[] = {
        {GUICallKind::Button, DebugConsole::kCloseCaption, 0.0f},
        {GUICallKind::Button, DebugConsole::kToTopCaption, 2.0f * (bh + 2.0f) + 60.0f},
        {GUICallKind::Button, DebugConsole::kToBottomCaption, 3.0f * (bh + 2.0f) + 60.0f},
        {GUICallKind::Checkbox, DebugConsole::kTranslucentCaption, bh + 22.0f},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(buttons[i].caption);
        const GUIDrawCall& call = calls[2 + texts.size() + i];
        EXPECT_EQ(call.kind, buttons[i].kind);
        EXPECT_EQ(call.text, buttons[i].caption);
        EXPECT_TRUE(call.style == DebugGuiStyles::get_Button());
        EXPECT_TRUE(call.rect == (Rect{width - bw, buttons[i].top, bw, bh}));
    }

    // The click is handled inside this call, after the repaint, so the console is already hidden
    // when the next line looks.
    ClickPass(DebugConsole::kCloseCaption);
    EXPECT_FALSE(console->get_enabled()) << "the close button hides it";
    EXPECT_TRUE(console->components.IsNull());
    EXPECT_TRUE(DrawPass().empty()) << "a hidden console draws nothing";
}

TEST_F(DebugConsoleTest, AHiddenLogKeepsCapturingAndShowsEverythingCapturedMeanwhile)
{
    const Ref<DebugConsole> console = MakeConsole();
    console->set_enabled(true);
    DrawPass();
    // The click names the header with the shown prefix, the text it has in this repaint; the
    // hidden prefix would match no control yet.
    const std::vector<GUIDrawCall> hiding = ClickPass(LogHeader(DebugConsole::kLogShownPrefix));
    EXPECT_EQ(LogLines(hiding), LogTexts()) << "drawn shown in the pass whose click hides it";
    ASSERT_FALSE(console->logVisible);

    QuarnEngine::Debug::Log(SCRIPT_STR("first while hidden"));
    QuarnEngine::Debug::LogError(SCRIPT_STR("second while hidden"));
    const std::vector<GUIDrawCall> hidden = DrawPass();
    EXPECT_TRUE(LogLines(hidden).empty());
    bool headerDrawn = false;
    for (const GUIDrawCall& call : hidden)
        headerDrawn = headerDrawn || call.text == LogHeader(DebugConsole::kLogHiddenPrefix);
    EXPECT_TRUE(headerDrawn) << "the header shows the hidden prefix";
    // With no component blocks the inspector's height comes down to the gap and one spacing, the
    // same offset at which the log header is drawn.
    EXPECT_FLOAT_EQ(console->InspectorHeight(), HalfRowGap() + DebugGuiScale::get_Spacing());
    EXPECT_FLOAT_EQ(console->ContentSize().y, console->InspectorHeight() + DebugGuiScale::get_RowHeight())
        << "only the header row below the inspector";
    EXPECT_FLOAT_EQ(console->ContentSize().x, console->PanelWidth());

    ClickPass(LogHeader(DebugConsole::kLogHiddenPrefix));
    ASSERT_TRUE(console->logVisible);
    const std::vector<std::string> shown = LogLines(DrawPass());
    EXPECT_EQ(shown, LogTexts());
    // Two waking entries and the two logged while hidden; this also makes the index from the end
    // below valid.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[shown.size() - 2], "first while hidden");
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The rest is left open because the display text of an error also carries a stack trace.
    EXPECT_EQ(shown.back().rfind(std::string(DebugLogEntry::kErrorPrefix) + "second while hidden", 0), 0u);
    // The content height is checked against the heights really drawn, so the measuring and the
    // drawing of the lines have to agree.
    float lines = 0.0f;
    for (const GUIDrawCall& call : DrawPass())
        if (call.kind == GUICallKind::Label && call.style == DebugGuiStyles::get_LogLine())
            lines += call.rect.get_height();
    EXPECT_FLOAT_EQ(console->ContentSize().y, console->InspectorHeight() + DebugGuiScale::get_RowHeight() + lines);
}

// Measuring a line can itself log (text rendering without any font says so on every measure): the pass
// measures and draws the entries it found and ends, and what the pass logged shows from the next one.
TEST_F(DebugConsoleTest, APassThatLogsWhileMeasuringTheLogEndsAndShowsThoseEntriesLater)
{
    TextRendering::ITextRendering* previous = GetTextRenderingModule();
    // Static, so that the pointer handed to the module slot stays valid for the whole process.
    static TextRendering::TextRenderingModule s_TextModule;
    SetTextRenderingModule(&s_TextModule);
    const Ref<DebugConsole> console = MakeConsole();
    console->set_enabled(true);
    // Taken before the pass, so the difference from the later count is what the pass itself
    // logged. A loop that ran to the live end of the log would gain an entry for each one it
    // measured and would not finish.
    const int32_t before = console->log->Count();
    const std::vector<std::string> drawn = LogLines(DrawPass());
    const int32_t after = console->log->Count();
    // The previous module goes back before the first check, so a failed assertion cannot leave
    // this one installed for later tests.
    SetTextRenderingModule(previous);
    EXPECT_GT(after, before) << "measuring without a font logs";
    // Bounds rather than exact numbers: how many entries a pass adds depends on how often it
    // measures. The lines drawn must cover what was there before and stay below what is there
    // afterwards.
    ASSERT_GE(drawn.size(), static_cast<size_t>(before));
    EXPECT_LT(drawn.size(), static_cast<size_t>(after)) << "entries logged by the pass wait for the next";
}

TEST_F(DebugConsoleTest, TheTranslucencyToggleFlippedTwiceReturnsToOpaqueRebuildingTheStylesEachTime)
{
    const Ref<DebugConsole> console = MakeConsole();
    console->set_enabled(true);
    DrawPass();
    struct Flip
    {
        float opacity;
        float backgroundAlpha;
    };
    // Starting from opaque, the first click gives an opacity of 0.3 and the second returns to 1.
    const Flip flips[] = {{0.3f, 0.3f}, {1.0f, 1.0f}};
    for (const Flip& flip : flips)
    {
        SCOPED_TRACE(flip.opacity);
        // The old styles are fetched before the click so that the new ones can be told from them
        // by reference. No extra pass is run after the click: the getters have to return the new
        // styles straight away.
        const Ref<QuarnEngine::GUIStyle> panelBefore = DebugGuiStyles::get_ConsolePanelBox();
        const Ref<QuarnEngine::GUIStyle> buttonBefore = DebugGuiStyles::get_Button();
        ClickPass(DebugConsole::kTranslucentCaption);
        EXPECT_FLOAT_EQ(console->opacity, flip.opacity);
        EXPECT_FALSE(DebugGuiStyles::get_ConsolePanelBox() == panelBefore) << "the styles are built again";
        EXPECT_FALSE(DebugGuiStyles::get_Button() == buttonBefore);
        // The tolerance is one step of an 8-bit channel. An alpha of 0.3 is 76.5 steps of 255, so
        // a stored 76 or 77 is off by about 0.002, within the allowed 0.0039.
        EXPECT_NEAR(DebugGuiStyles::consolePanelBackground->GetPixelBilinear(0.5f, 0.5f).a, flip.backgroundAlpha,
                    1.0f / 255.0f);
        // Text does not simply take the background's alpha; it goes through TextAlpha, so the
        // expected value is computed from the opacity by the same function.
        EXPECT_NEAR(DebugGuiStyles::get_LogLine()->get_normal()->get_textColor().a,
                    DebugGuiStyles::TextAlpha(flip.opacity), 1e-5f);
    }
    const Ref<QuarnEngine::GUIStyle> settled = DebugGuiStyles::get_ConsolePanelBox();
    DrawPass();
    EXPECT_TRUE(DebugGuiStyles::get_ConsolePanelBox() == settled) << "no rebuild without a change";
}

TEST_F(DebugConsoleTest, ASceneLoadWhileShownHidesTheConsole)
{
    const Ref<DebugConsole> console = MakeConsole();
    console->set_enabled(true);
    ASSERT_TRUE(console->get_enabled());
    // An event without handlers is null, so this shows that the console has subscribed, and it
    // guards the Invoke below.
    ASSERT_FALSE(QuarnEngine::SceneManagement::SceneManager::sceneLoaded.IsNull());
    // The event is raised by hand with the active scene. No scene is loaded, so the hiding can
    // come from the handler alone.
    QuarnEngine::SceneManagement::SceneManager::sceneLoaded->Invoke(
        QuarnEngine::SceneManagement::SceneManager::GetActiveScene(),
        QuarnEngine::SceneManagement::LoadSceneMode::Single);
    EXPECT_FALSE(console->get_enabled());
    EXPECT_TRUE(console->components.IsNull()) << "hiding drops the list";
    console->set_enabled(true);
    EXPECT_FALSE(console->components.IsNull()) << "showing builds it again";

    QuarnEngine::Object::DestroyImmediate(console->get_gameObject());
    // The event turns null once its last handler is removed. That proves the console's removal
    // because nothing else in this test subscribes.
    EXPECT_TRUE(QuarnEngine::SceneManagement::SceneManager::sceneLoaded.IsNull()) << "destroying leaves the event";
}

TEST_F(DebugConsoleTest, OnlyATouchBeginningInThePanelDragsItAndOnlyThatFinger)
{
    const TouchTable table;
    MakeHost();
    const float width = static_cast<float>(QuarnEngine::Screen::get_width());
    const float height = static_cast<float>(QuarnEngine::Screen::get_height());
    const Rect position{0.0f, 0.0f, width - 0.1f * width, height};
    const Rect view{0.0f, 0.0f, 100000.0f, 100000.0f};
    // Far from 0 and from the far end of the view (100000 - 1152 = 98848 across), so no clamping
    // hides or alters a drag.
    const Vector2 start{500.0f, 500.0f};
    Vector2 scroll = start;
    // Passed to TouchScrollView, which writes the id of the finger it follows into it and -1 when
    // there is none. It has to survive from pass to pass, as scroll does.
    int32_t finger = -1;
    ConsoleGUIBody() = [&]
    {
        scroll = DebugConsole::TouchScrollView(position, scroll, view, finger);
        GUI::EndScrollArea();
    };
    // Every touch event carries one time, so each touch's own delta time is 0 and the drag is unscaled.
    const double time = 1.0;
    // One frame of touch input: the events are recorded first, then the table turns them into the
    // frame's touches, and then the GUI pass reads them. A finger without an event in a frame is
    // simply not mentioned; it stays down until it gets an Ended.
    const auto frame = [&](const std::vector<std::tuple<int32_t, QuarnEngine::TouchPhase, float, float>>& touches)
    {
        for (const auto& [id, phase, x, y] : touches)
            RecordTouch(id, static_cast<TouchPhase>(phase), TouchType::Direct, x, y, 1, time);
        ProcessTouchTable();
        Pass();
    };
    using P = QuarnEngine::TouchPhase;
    // The middle of the button column: 1280 - 64 = 1216, to the right of the panel's edge at 1152.
    const float column = width - 0.05f * width;

    frame({{1, P::Began, column, height - 10.0f}});
    EXPECT_EQ(finger, -1) << "the button column is outside the panel";
    // At x = 1116 the finger is now inside the panel, but where it began decides, so nothing
    // moves.
    frame({{1, P::Moved, column - 100.0f, height - 50.0f}});
    EXPECT_FLOAT_EQ(scroll.x, start.x);
    EXPECT_FLOAT_EQ(scroll.y, start.y);
    frame({{1, P::Ended, column - 100.0f, height - 50.0f}});

    frame({{2, P::Began, 100.0f, 100.0f}});
    EXPECT_EQ(finger, 2);
    frame({{3, P::Began, 200.0f, 200.0f}});
    EXPECT_EQ(finger, 2) << "a second finger is not tracked";
    frame({{3, P::Moved, 260.0f, 240.0f}});
    EXPECT_FLOAT_EQ(scroll.x, start.x) << "nor does it drag";
    EXPECT_FLOAT_EQ(scroll.y, start.y);
    // The scroll moves by 0.3 of the finger's movement. Going 50 right takes x from 500 to 485,
    // and going 20 up takes y from 500 to 506: touch positions grow upwards, while the scroll
    // position grows downwards.
    frame({{2, P::Moved, 150.0f, 120.0f}});
    EXPECT_FLOAT_EQ(scroll.x, start.x - 0.3f * 50.0f);
    EXPECT_FLOAT_EQ(scroll.y, start.y + 0.3f * 20.0f);
    // The ending touch carries 10 more units of movement, so 60 in total gives x = 500 - 18 = 482.
    // The finger has to be released after that movement is applied, not before.
    frame({{2, P::Ended, 160.0f, 120.0f}});
    EXPECT_EQ(finger, -1) << "its end stops the tracking";
    EXPECT_FLOAT_EQ(scroll.x, start.x - 0.3f * 60.0f) << "the last movement still counts";
    frame({{3, P::Moved, 300.0f, 300.0f}});
    EXPECT_FLOAT_EQ(scroll.x, start.x - 0.3f * 60.0f) << "a finger that began while another was tracked stays out";
}

TEST_F(DebugConsoleTest, ATouchsDeltaIsScaledByTheFrameTimeOverItsOwnUnlessThatRatioIsUnusable)
{
    m_Time->ResetTime(true); // the nominal first frame time
    const float frameTime = QuarnEngine::Time::get_deltaTime();
    // The touch times below are built from the frame time; at 0 the ordinary cases would have no
    // usable ratio either.
    ASSERT_GT(frameTime, 0.0f);
    struct Case
    {
        const char* name;
        float touchTime;
        float scale;
    };
    // The scale is the frame time divided by the touch's own time. A time of 0 gives an infinite
    // ratio, NaN stays NaN and an infinite time gives 0; these three fall back to 1. Twice the
    // frame time gives 0.5, so a delta of (10, -4) becomes (5, -2).
    const Case cases[] = {
        {"its own time 0", 0.0f, 1.0f},
        {"a NaN ratio", std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {"an infinite own time (a ratio of 0)", std::numeric_limits<float>::infinity(), 1.0f},
        {"twice the frame time", 2.0f * frameTime, 0.5f},
        {"the frame time", frameTime, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuarnEngine::Touch touch{};
        touch.m_PositionDelta = Vector2{10.0f, -4.0f};
        touch.m_TimeDelta = c.touchTime;
        const Vector2 delta = DebugConsole::TouchFrameDelta(touch);
        EXPECT_FLOAT_EQ(delta.x, 10.0f * c.scale);
        EXPECT_FLOAT_EQ(delta.y, -4.0f * c.scale);
    }
}

// A plain test without the fixture: an entry needs no console, manager or GUI pass to build its
// text.
TEST(DebugLogEntry, TheDisplayTextFollowsTheLogType)
{
    const std::string sep = DebugLogEntry::kStackTraceSeparator;
    struct Case
    {
        LogType type;
        std::string text;
    };
    // Log and Assert leave the stack trace out even though one is given; Error, Warning and
    // Exception add it after the separator. A value outside the enumeration gives an empty text,
    // not a null one.
    const Case cases[] = {
        {LogType::Log, "said"},
        {LogType::Assert, std::string(DebugLogEntry::kAssertPrefix) + "said"},
        {LogType::Error, std::string(DebugLogEntry::kErrorPrefix) + "said" + sep + "at A\nat B"},
        {LogType::Warning, std::string(DebugLogEntry::kWarningPrefix) + "said" + sep + "at A\nat B"},
        {LogType::Exception, std::string(DebugLogEntry::kExceptionPrefix) + "said" + sep + "at A\nat B"},
        {static_cast<LogType>(7), ""},
        {static_cast<LogType>(-1), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        const Ref<DebugLogEntry> entry = New<DebugLogEntry>(SCRIPT_STR("said"), SCRIPT_STR("at A\nat B"), c.type);
        EXPECT_EQ(ConsoleText(entry->text), "");
        entry->BuildText();
        EXPECT_EQ(ConsoleText(entry->text), c.text);
    }
}

TEST_F(DebugConsoleTest, TheScrollAreaClampsItsPositionShiftsItsClipAndRefusesAnEndWithoutABegin)
{
    MakeHost();
    const Rect position{10.0f, 20.0f, 100.0f, 50.0f};
    struct Case
    {
        const char* name;
        Vector2 scroll;
        Rect view;
        Vector2 clamped;
        // The clip's origin is the rounded scroll position plus the view's origin: (40, 10) in a
        // view at (5, 6) gives (45, 16).
        Rect visible; // in the area's own coordinates
    };
    // The furthest position is the view's size less the area's, and never below 0: 300 - 100 = 200
    // across and 80 - 50 = 30 down. A 50 x 20 view would give a negative limit, so its position
    // becomes 0. In the fractional case the clip moves by 40 and 11 while the returned position
    // keeps 40.4 and 10.6, so slow scrolling does not lose its fractions.
    const Case cases[] = {
        {"inside the range",
         {40.0f, 10.0f},
         {0.0f, 0.0f, 300.0f, 80.0f},
         {40.0f, 10.0f},
         {40.0f, 10.0f, 100.0f, 50.0f}},
        {"below 0", {-5.0f, -7.0f}, {0.0f, 0.0f, 300.0f, 80.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 100.0f, 50.0f}},
        {"past the end",
         {500.0f, 500.0f},
         {0.0f, 0.0f, 300.0f, 80.0f},
         {200.0f, 30.0f},
         {200.0f, 30.0f, 100.0f, 50.0f}},
        {"a view smaller than the area",
         {5.0f, 5.0f},
         {0.0f, 0.0f, 50.0f, 20.0f},
         {0.0f, 0.0f},
         {0.0f, 0.0f, 100.0f, 50.0f}},
        {"a view off the origin",
         {40.0f, 10.0f},
         {5.0f, 6.0f, 300.0f, 80.0f},
         {40.0f, 10.0f},
         {45.0f, 16.0f, 100.0f, 50.0f}},
        {"a fractional position, shifted by whole pixels",
         {40.4f, 10.6f},
         {0.0f, 0.0f, 300.0f, 80.0f},
         {40.4f, 10.6f},
         {40.0f, 11.0f, 100.0f, 50.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No case expects -1, so the checks fail if the body never ran.
        Vector2 clamped{-1.0f, -1.0f};
        Rect visible{};
        Rect outside{};
        // The body holds references to this iteration's locals and is replaced in each iteration
        // before the next pass, so none runs with stale ones.
        ConsoleGUIBody() = [&]
        {
            clamped = GUI::BeginScrollArea(position, c.scroll, c.view);
            visible = QuarnEngine::GUIClip::get_visibleRect();
            GUI::EndScrollArea();
            outside = QuarnEngine::GUIClip::get_visibleRect();
        };
        Pass();
        EXPECT_FLOAT_EQ(clamped.x, c.clamped.x);
        EXPECT_FLOAT_EQ(clamped.y, c.clamped.y);
        EXPECT_FLOAT_EQ(visible.get_x(), c.visible.get_x());
        EXPECT_FLOAT_EQ(visible.get_y(), c.visible.get_y());
        EXPECT_FLOAT_EQ(visible.get_width(), c.visible.get_width());
        EXPECT_FLOAT_EQ(visible.get_height(), c.visible.get_height());
        EXPECT_FALSE(outside == visible) << "the end restores the outer clip";
    }

    std::vector<std::string> raised;
    ConsoleGUIBody() = [&]
    {
        // RaisedBy yields the class name of the exception raised, or an empty string if there was
        // none. The order tests three things: an end with nothing open is refused, that refusal
        // does not spoil a matched pair after it, and the pair leaves nothing open for a further
        // end.
        raised.push_back(ScriptAPIFixtures::RaisedBy([] { GUI::EndScrollArea(); }).className);
        GUI::BeginScrollArea(position, Vector2{0.0f, 0.0f}, position);
        raised.push_back(ScriptAPIFixtures::RaisedBy([] { GUI::EndScrollArea(); }).className);
        raised.push_back(ScriptAPIFixtures::RaisedBy([] { GUI::EndScrollArea(); }).className);
    };
    Pass();
    // Comparing the whole list also requires that the body ran exactly once in the pass.
    EXPECT_EQ(raised, (std::vector<std::string>{"InvalidOperationException", "", "InvalidOperationException"}));
}

// The console's log, taller than its panel, shows the skin's vertical bar (narrowing the clip by the
// bar's room) and moves by the scroll wheel, 20 per unit, from the next pass.
TEST_F(DebugConsoleTest, ALogTallerThanThePanelShowsAVerticalBarAndMovesByTheWheel)
{
    UseSkin();
    const Ref<QuarnEngine::GUIStyle> bar = New<QuarnEngine::GUIStyle>();
    // The bar's only set size is this margin, so its room is 12 and the clip narrows from 200 to
    // 188. The view is 150 wide and still fits, so no horizontal bar takes any height.
    bar->get_margin()->set_left(12);
    // The bar is put on the skin that is current after UseSkin; set before that call, it could end
    // up on a skin no longer in use.
    QuarnEngine::GUISkin::CurrentSkinOrNull()->set_verticalScrollbar(bar);
    MakeHost();
    const Rect position{0.0f, 0.0f, 200.0f, 100.0f};
    const Rect view{0.0f, 0.0f, 150.0f, 1000.0f};
    Vector2 scroll{0.0f, 0.0f};
    int32_t finger = -1;
    Rect inside{};
    ConsoleGUIBody() = [&]
    {
        scroll = DebugConsole::TouchScrollView(position, scroll, view, finger);
        inside = QuarnEngine::GUIClip::get_visibleRect();
        GUI::EndScrollArea();
    };
    Pass();
    EXPECT_FLOAT_EQ(inside.get_width(), 188.0f) << "the vertical bar's room";
    EXPECT_FLOAT_EQ(inside.get_height(), 100.0f) << "no horizontal bar: the view still fits across";
    InputEvent wheel(0);
    wheel.type = InputEventType::ScrollWheel;
    wheel.mousePosition = Vector2f(50.0f, 50.0f);
    // Three units at 20 each make 60, well below the furthest position of 1000 - 100 = 900, so
    // clamping plays no part.
    wheel.delta = Vector2f(0.0f, 3.0f);
    GetGUIEventManager().QueueEvent(wheel);
    // This pass repaints first and handles the wheel event afterwards; the second pass is the one
    // whose returned position includes the movement.
    Pass();
    Pass();
    EXPECT_FLOAT_EQ(scroll.y, 60.0f);
    // The lambda refers to locals of this test, so it is dropped before they go out of scope.
    ConsoleGUIBody() = nullptr;
}
} // namespace DiagnosticsTests
