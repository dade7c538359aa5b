// The report overlay in real GUI passes: nothing drawn while closed or in another scene, the report panel's
// controls on the reference screen, the reference screen stretched over screens of other sizes (clicks
// land where the stretched controls are), the log view measuring entries logged while it is open, touch
// scrolling in reference units with the engine's clamping, entries logged while measuring left for a later
// pass, and the Send button's state after a send.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Components/Tests/OverlayDocuments.h"
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Diagnostics/DebugGui/Tests/PaddedSkin.h"
#include "Libraries/Diagnostics/Report/Tests/ReportServer.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/BaseClasses/ITextRendering.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ReportOverlayGuiTests
{
using OstrevanDiagnostics::LogFiles;
using OstrevanDiagnostics::ReportOverlay;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIDrawCall;
using QuarnEngine::Rect;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
namespace GUIRecording = QuarnEngine::GUIRecording;

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Gives a test a simulated screen, a time manager, touch input, a temporary Documents folder and a
// padded skin, all made in SetUp. Tests then call Start for an overlay, run GUI passes with
// DrawPass, ClickPass or ClickScaled, and look at the recorded draw calls and the overlay's own
// fields.
class ReportOverlayGuiTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ReportOverlayGuiTest()
        : ScriptAPIFixture({"QuarnEngine.IMGUIModule.dll", "QuarnEngine.TextRenderingModule.dll",
                            "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll"})
    {
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // 800 x 480 is the size of the reference screen, so the GUI scale is 1 and reference units
        // equal pixels until a test calls UseScreen.
        m_Screen.emplace(800, 480);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        // Input is reset here and again in TearDown, so touches recorded by one test do not reach
        // another. Legacy touch is then turned on for the tests that record fingers.
        ResetInputState();
        SetLegacyTouchEnabled(true);
        m_Documents.emplace("report-overlay-gui");
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, which therefore has to cope with a skin and an overlay that were never made.
        ASSERT_FALSE(m_Documents->Folder().empty());
        ResetGUI();
        UseSkin();
    }

    void TearDown() override
    {
        // The overlay goes first, while the Documents folder, the time manager and the screen it
        // was started with still exist.
        Stop();
        ResetGUI();
        QuarnEngine::GUISkin::ResetStatics();
        m_Skin = nullptr;
        m_Documents.reset();
        ResetInputState();
        SetLegacyTouchEnabled(false);
        // The slot is emptied before the object is destroyed, so the context never holds a pointer
        // to a destroyed manager.
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        m_Screen.reset();
        ScriptAPIFixture::TearDown();
    }

    static void UseScreen(int32_t width, int32_t height) { DiagnosticsTestSupport::GuiTestScreen::Resize(width, height); }

    void UseSkin()
    {
        m_Skin = DiagnosticsTestSupport::ApplyPaddedSkin();
        ASSERT_FALSE(m_Skin.IsNull());
        Keep(static_cast<::Object*>(m_Skin->GetCachedPtr()));
    }

    // Clears what one test could leave to the next: recorded calls, pending simulated clicks and
    // edits, queued events, and the hot control. A control that took a press without its release
    // would otherwise stay hot and keep the mouse from the others.
    static void ResetGUI()
    {
        GUIRecording::SetRecording(false);
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        GetGUIEventManager().Clear();
        GetGUIState().m_SharedState->m_HotControl = 0;
    }

    // The overlay woken on its object for the active scene; open shows the report panel as the gesture does.
    Ref<ReportOverlay> Start(bool open)
    {
        // Calling Start again within a test acts as a restart of the game: the earlier overlay is
        // destroyed before the new one is made.
        Stop();
        // Cleared so that the overlay waking below begins a new run log. The test of the previous
        // run's log depends on this, as both of its runs happen in one process.
        LogFiles::started = false;
        m_Object = New<QuarnEngine::GameObject>(Text("Report Overlay"));
        // The component wakes while it is being added, so saved text is read at this point and the
        // fields below are set on an overlay that is already awake.
        m_Overlay = m_Object->AddComponent<ReportOverlay>();
        // An overlay whose scene name differs from the active scene draws nothing unless it is
        // forced, so the names are made equal here.
        m_Overlay->sceneName = ReportOverlay::ActiveSceneName();
        m_Overlay->serverHost = Text("127.0.0.1");
        // Nothing listens on this port, so a send fails unless the test first puts a server's port
        // here.
        m_Overlay->serverPort = Text(std::to_string(ReportServerSupport::ClosedPort()));
        // Lines without a font measure as the padding.
        m_Overlay->logStyle->get_padding()->set_top(4);
        m_Overlay->logStyle->get_padding()->set_bottom(6);
        if (open)
        {
            m_Overlay->visible = true;
            m_Overlay->showReport = true;
        }
        return m_Overlay;
    }
    // May be called when nothing was started, and twice in a row. Both references are dropped
    // because the component is destroyed together with its object.
    void Stop()
    {
        if (m_Object)
            QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Object = nullptr;
        m_Overlay = nullptr;
    }

    // The recording is emptied first, so the calls returned belong to this pass alone. They are
    // returned as a copy that later passes do not change. Where a test needs to see a click's
    // effect drawn, it runs one more pass.
    static std::vector<GUIDrawCall> DrawPass()
    {
        GUIRecording::Clear();
        IMGUITests::RepaintThenQueuedEvents();
        return GUIRecording::Calls();
    }
    // The click goes to the control's unscaled rectangle, so this suits only the 800 x 480 screen;
    // on other sizes use ClickScaled.
    static std::vector<GUIDrawCall> ClickPass(const std::string& text)
    {
        GUIRecording::ClickOnce(text);
        return DrawPass();
    }
    // A press and a release at a screen point, handled by the next pass.
    static void QueueClickAt(float x, float y)
    {
        // Both events are needed, in this order: a button takes the press and reports its click on
        // the release over the same control.
        for (const InputEventType type : {InputEventType::MouseDown, InputEventType::MouseUp})
        {
            InputEvent event(0);
            event.type = type;
            event.mousePosition = Vector2f(x, y);
            event.clickCount = 1;
            GetGUIEventManager().QueueEvent(event);
        }
    }
    // A click on the control drawn with the text, at its place on this screen (the recording's clicks go to
    // the unscaled rectangle).
    void ClickScaled(GUICallKind kind, const std::string& text)
    {
        // The first pass only finds where the control is drawn; the click is handled by the second
        // one, at the end.
        const std::vector<GUIDrawCall> calls = DrawPass();
        const GUIDrawCall* call = Find(calls, kind, text);
        // A failed assertion leaves only this helper, not the calling test, so callers check
        // afterwards that the click had its effect.
        ASSERT_NE(call, nullptr) << text;
        // The middle of the rectangle times the scale. On 1600 x 960 the scale is 2, so the Show
        // Log button at 680, 336 with size 110 x 30 has its middle at 735, 351 and is clicked at
        // 1470, 702.
        QueueClickAt((call->rect.m_XMin + call->rect.m_Width / 2.0f) * m_Overlay->guiScale.x,
                     (call->rect.m_YMin + call->rect.m_Height / 2.0f) * m_Overlay->guiScale.y);
        DrawPass();
    }
    // Returns the first match in drawing order, or null when there is none. The pointer leads into
    // the vector given, so it may be read only while that vector lives.
    static const GUIDrawCall* Find(const std::vector<GUIDrawCall>& calls, GUICallKind kind, const std::string& text)
    {
        for (const GUIDrawCall& call : calls)
            if (call.kind == kind && call.text == text)
                return &call;
        return nullptr;
    }
    // The log lines a pass drew, in order.
    std::vector<GUIDrawCall> LogLines(const std::vector<GUIDrawCall>& calls) const
    {
        std::vector<GUIDrawCall> lines;
        // The name label and the status are told from log lines by their text alone, so an entry
        // logged with exactly one of those texts would be left out as well.
        for (const GUIDrawCall& call : calls)
            if (call.kind == GUICallKind::Label && call.style == m_Overlay->logStyle &&
                call.text != ReportOverlay::kNameLabel && call.text != m_Overlay->status->ToUtf8())
                lines.push_back(call);
        return lines;
    }

    // Held as an optional so that it is created in SetUp, after the base fixture is ready, and
    // destroyed in TearDown before the base fixture goes.
    std::optional<ReportOverlayTests::OverlayDocuments> m_Documents;
    Ref<QuarnEngine::GameObject> m_Object;
    Ref<ReportOverlay> m_Overlay;
    Ref<QuarnEngine::GUISkin> m_Skin;
    // Owned by the fixture: produced in SetUp and destroyed in TearDown.
    TimeManager* m_Time = nullptr;
    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
};

TEST_F(ReportOverlayGuiTest, ClosedOrInAnotherSceneItDrawsNothingOpenItDrawsTheReportPanel)
{
    Start(false);
    EXPECT_TRUE(DrawPass().empty()) << "closed";

    m_Overlay->visible = true;
    m_Overlay->showReport = true;
    const std::vector<GUIDrawCall> calls = DrawPass();
    struct Expected
    {
        GUICallKind kind;
        std::string text;
        Rect rect;
    };
    // In drawing order and in reference units, so changing the order of the overlay's calls fails
    // this test even if the screen looks the same. The panel box ends at 480 + 320 = 800, the
    // right edge of the screen.
    const Expected expected[] = {
        {GUICallKind::Box, "", Rect{0.0f, 0.0f, 800.0f, 480.0f}},
        {GUICallKind::Button, ReportOverlay::kShowLogCaption, Rect{680.0f, 336.0f, 110.0f, 30.0f}},
        {GUICallKind::Box, "", Rect{480.0f, 0.0f, 320.0f, 120.0f}},
        {GUICallKind::Label, ReportOverlay::kNameLabel, Rect{520.0f, 0.0f, 110.0f, 30.0f}},
        {GUICallKind::TextInput, "", Rect{630.0f, 0.0f, 165.0f, 30.0f}},
        {GUICallKind::Label, ReportOverlay::kIdleStatus, Rect{632.0f, 48.0f, 165.0f, 60.0f}},
        {GUICallKind::Button, ReportOverlay::kSendCaption, Rect{520.0f, 48.0f, 88.0f, 30.0f}},
        {GUICallKind::Button, ReportOverlay::kCloseCaption, Rect{680.0f, 432.0f, 110.0f, 30.0f}},
    };
    // Asserted before the loop, which indexes the expected controls by the number of calls drawn.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, expected[i].kind);
        EXPECT_EQ(calls[i].text, expected[i].text);
        EXPECT_NEAR(calls[i].rect.m_XMin, expected[i].rect.m_XMin, 1e-3f);
        EXPECT_NEAR(calls[i].rect.m_YMin, expected[i].rect.m_YMin, 1e-3f);
        EXPECT_NEAR(calls[i].rect.m_Width, expected[i].rect.m_Width, 1e-3f);
        EXPECT_NEAR(calls[i].rect.m_Height, expected[i].rect.m_Height, 1e-3f);
    }

    // Both values differ from the starting ones, so the checks below prove that a pass in another
    // scene resets them as well as closing the overlay.
    m_Overlay->status = Text("Not sent: Send failed");
    m_Overlay->canSend = false;
    m_Overlay->sceneName = Text("Elsewhere");
    EXPECT_TRUE(DrawPass().empty()) << "another scene";
    EXPECT_FALSE(m_Overlay->visible);
    EXPECT_FALSE(m_Overlay->showReport);
    EXPECT_TRUE(m_Overlay->canSend);
    EXPECT_EQ(m_Overlay->status->ToUtf8(), ReportOverlay::kIdleStatus);
    // The scene name is still the other one. Forcing lifts only the scene condition: visible was
    // cleared by the pass before and has to be set again.
    m_Overlay->forceEnabled = true;
    m_Overlay->visible = true;
    EXPECT_FALSE(DrawPass().empty()) << "forced, it draws in any scene";

    // The report panel is still off after the reset, so this also shows that the Close button is
    // there without it.
    ClickPass(ReportOverlay::kCloseCaption);
    EXPECT_FALSE(m_Overlay->visible) << "Close closes it";
}

// The controls are laid out on the reference screen; the GUI matrix stretches it, so a click lands on a
// control where its rectangle times the screen's scale lies, and not where the unscaled rectangle would.
TEST_F(ReportOverlayGuiTest, TheReferenceScreenIsStretchedOverScreensOfOtherSizes)
{
    struct Case
    {
        int32_t width;
        int32_t height;
    };
    // The same size, an even enlargement, a stretch of the width only, and a reduction to half.
    const Case cases[] = {{800, 480}, {1600, 960}, {1200, 480}, {400, 240}};
    const Rect close{680.0f, 432.0f, 110.0f, 30.0f};
    const float centreX = close.m_XMin + close.m_Width / 2.0f;
    const float centreY = close.m_YMin + close.m_Height / 2.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        UseScreen(c.width, c.height);
        // Started anew for each size, because the case before ended by closing the overlay.
        Start(true);
        const float sx = static_cast<float>(c.width) / 800.0f;
        const float sy = static_cast<float>(c.height) / 480.0f;
        const std::vector<GUIDrawCall> calls = DrawPass();
        const GUIDrawCall* drawn = Find(calls, GUICallKind::Button, ReportOverlay::kCloseCaption);
        ASSERT_NE(drawn, nullptr);
        // Compared exactly: the stretching happens in the GUI matrix, so the layout's own numbers
        // stay the same.
        EXPECT_TRUE(drawn->rect == close) << "the same reference rectangle on every screen";
        EXPECT_FLOAT_EQ(m_Overlay->guiScale.x, sx);
        EXPECT_FLOAT_EQ(m_Overlay->guiScale.y, sy);
        // At scale 1 both rectangles are the same, so there is no point that misses. At 1200 x 480
        // the button spans x 1020 to 1185, and a click at 735, 447 misses by its x alone.
        if (sx != 1.0f || sy != 1.0f)
        {
            QueueClickAt(centreX, centreY);
            DrawPass();
            EXPECT_TRUE(m_Overlay->visible) << "a click on the unscaled rectangle misses";
        }
        // Inside the scaled rectangle near its right edge, outside it at the unscaled scale's.
        QueueClickAt((close.m_XMin + close.m_Width - 2.0f) * sx, centreY * sy);
        // On 1600 x 960 the click is at x 788 * 2 = 1576, inside the stretched button, which spans
        // 1360 to 1580, and far right of the unscaled edge at 790.
        DrawPass();
        EXPECT_FALSE(m_Overlay->visible) << "a click on the stretched Close button";
    }
}

TEST_F(ReportOverlayGuiTest, TheLogViewMeasuresEachEntryOnceAndPlacesEntriesLoggedLaterBelow)
{
    Start(true);
    QuarnEngine::Debug::Log(Text("first"));
    QuarnEngine::Debug::LogWarning(Text("second"));
    ClickPass(ReportOverlay::kShowLogCaption);
    ASSERT_TRUE(m_Overlay->showLog);
    EXPECT_FALSE(m_Overlay->showReport) << "the switch shows one or the other";
    EXPECT_EQ(m_Overlay->status->ToUtf8(), ReportOverlay::kIdleStatus);

    // Adds up the drawn heights as it goes: each line has to begin where the one before ended, and
    // the final sum has to be the content height the overlay keeps. It compares with the
    // recorder's own list, so entries that did not come from this test are counted too.
    const auto check = [&](const std::vector<GUIDrawCall>& lines)
    {
        const int32_t count = m_Overlay->recorder->current->Count();
        // Guards the loop, which reads the drawn lines by the index of the entries. On failure it
        // leaves the lambda only.
        ASSERT_EQ(static_cast<int32_t>(lines.size()), count);
        float y = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(i);
            const Ref<OstrevanDiagnostics::CapturedLogEntry> entry = (*m_Overlay->recorder->current)[i];
            EXPECT_EQ(lines[i].text, entry->BuildText()->ToUtf8());
            EXPECT_FLOAT_EQ(lines[i].rect.m_XMin, 0.0f);
            EXPECT_FLOAT_EQ(lines[i].rect.m_Width, 660.0f);
            EXPECT_FLOAT_EQ(lines[i].rect.m_YMin, y) << "each line below the one before";
            EXPECT_GT(lines[i].rect.m_Height, 0.0f);
            y += lines[i].rect.m_Height;
        }
        EXPECT_EQ(m_Overlay->currentContentHeight, static_cast<int32_t>(y));
        EXPECT_EQ(m_Overlay->currentMeasuredCount, count);
    };
    const std::vector<GUIDrawCall> before = LogLines(DrawPass());
    check(before);
    // At least two rather than exactly two, as the recorder may hold entries besides those logged
    // here.
    ASSERT_GE(before.size(), 2u);

    const float firstHeight = before.front().rect.m_Height;
    (*m_Overlay->recorder->current)[0]->height = 999.0f; // measured once: never measured again
    // One more entry, logged after the others were measured and placed; only this one is left for
    // the next pass to measure.
    QuarnEngine::Debug::Log(Text("logged while open"));
    const std::vector<GUIDrawCall> after = LogLines(DrawPass());
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back().text, "logged while open");
    // The altered height comes back unchanged, which a second measuring would have replaced.
    // Because of it the heights no longer add up to the content height, so the check above is not
    // run on this pass.
    EXPECT_FLOAT_EQ(after.front().rect.m_Height, 999.0f);
    // The new line's place comes from the content height reached before, not from adding up the
    // entries again: after two lines of 10 units it is at 20, not at 999 + 10.
    EXPECT_FLOAT_EQ(after.back().rect.m_YMin, before.back().rect.m_YMin + before.back().rect.m_Height)
        << "placed below the others";
    EXPECT_GT(firstHeight, 0.0f);
}

// The buttons, field and toggle use copies of the skin's styles with the overlay's font size, so the
// skin the rest of the game draws with keeps its own.
TEST_F(ReportOverlayGuiTest, ControlsUseCopiesOfTheSkinsStylesWithTheOverlaysFontSize)
{
    Start(true);
    m_Overlay->fontSize = 17;
    const Ref<QuarnEngine::GUISkin> skin = m_Skin;
    // Read before the first pass with the new size, so that a pass writing into the skin's own
    // style would show at the end of the test.
    const int32_t skinSize = skin->get_button()->get_fontSize();
    const std::vector<GUIDrawCall> calls = DrawPass();
    const GUIDrawCall* close = Find(calls, GUICallKind::Button, ReportOverlay::kCloseCaption);
    // The field is found by its empty text, which holds because the user text's key was removed
    // during set-up.
    const GUIDrawCall* field = Find(calls, GUICallKind::TextInput, "");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(close->style == m_Overlay->buttonStyle);
    EXPECT_FALSE(close->style == skin->get_button()) << "a copy";
    EXPECT_EQ(close->style->get_fontSize(), 17);
    EXPECT_EQ(field->style->get_fontSize(), 17);
    EXPECT_EQ(m_Overlay->toggleStyle->get_fontSize(), 17);
    EXPECT_EQ(skin->get_button()->get_fontSize(), skinSize);
    m_Overlay->fontSize = 9;
    DrawPass();
    EXPECT_EQ(m_Overlay->buttonStyle->get_fontSize(), 9) << "set on every pass";
}

// The second start of the game: the log view's toggle switches to the previous run's lines, which the
// next update reads from the file the first start left; the text sent then is in the field again.
TEST_F(ReportOverlayGuiTest, TheToggleShowsThePreviousRunsLogAndTheSentTextIsThereAfterARestart)
{
    Start(true);
    QuarnEngine::Debug::Log(Text("from the first run"));
    m_Overlay->userText = Text("tester 5");
    m_Overlay->OnSendPressed(); // the closed port: only the text's saving matters here
    // The second run. Start destroys the first overlay and clears the started flag, so the first
    // run's log becomes the previous one.
    Start(true);
    const GUIDrawCall* field = Find(DrawPass(), GUICallKind::TextInput, "tester 5");
    EXPECT_NE(field, nullptr) << "the saved text in the field";
    // The area is given in fractions of the reference screen: 0.9 * 480 = 432 for y, 0.2 * 800 =
    // 160 for the width and 0.1 * 480 = 48 for the height, as checked below.
    m_Overlay->previousToggleArea = Rect{0.0f, 0.9f, 0.2f, 0.1f};
    QuarnEngine::Debug::Log(Text("from the second run"));
    ClickPass(ReportOverlay::kShowLogCaption);
    const std::vector<GUIDrawCall> current = DrawPass();
    const GUIDrawCall* toggle = Find(current, GUICallKind::Checkbox, ReportOverlay::kCurrentRunCaption);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->rect == (Rect{0.0f, 432.0f, 160.0f, 48.0f}));
    // Joins the drawn log lines into one text, so that a run is recognised by its message whatever
    // else was logged around it.
    const auto texts = [&](const std::vector<GUIDrawCall>& calls)
    {
        std::string joined;
        for (const GUIDrawCall& line : LogLines(calls))
            joined += line.text + "\n";
        return joined;
    };
    EXPECT_NE(texts(current).find("from the second run"), std::string::npos);
    EXPECT_EQ(texts(current).find("from the first run"), std::string::npos);

    // The toggle is found by the caption of the run now shown; after the click it carries the
    // other caption.
    ClickPass(ReportOverlay::kCurrentRunCaption);
    ASSERT_TRUE(m_Overlay->showPrevious);
    // Called by hand because a GUI pass does not run Update. The click only sets the flag, and the
    // pass after this call has the lines to measure and draw.
    m_Overlay->Update(); // reads the previous run's file
    const std::vector<GUIDrawCall> previous = DrawPass();
    EXPECT_NE(Find(previous, GUICallKind::Checkbox, ReportOverlay::kPreviousRunCaption), nullptr);
    EXPECT_NE(texts(previous).find("from the first run"), std::string::npos) << texts(previous);
    EXPECT_EQ(texts(previous).find("from the second run"), std::string::npos);
    // The previous run's entries have a measured count of their own, and one pass measures them
    // all.
    EXPECT_EQ(m_Overlay->previousMeasuredCount, m_Overlay->recorder->previous->Count());
    EXPECT_EQ(m_Overlay->scroll.y, 0.0f);
}

// Text rendering without a font logs on every measure: what a pass logs while measuring is measured on a
// later pass, never counted as measured with no height.
TEST_F(ReportOverlayGuiTest, EntriesLoggedWhileMeasuringWaitForTheNextPass)
{
    TextRendering::ITextRendering* previous = GetTextRenderingModule();
    // Static because the engine keeps only a pointer to it. The module that was set before is put
    // back at the end of the test.
    static TextRendering::TextRenderingModule s_TextModule;
    SetTextRenderingModule(&s_TextModule);
    Start(true);
    QuarnEngine::Debug::Log(Text("before the view"));
    ClickPass(ReportOverlay::kShowLogCaption);
    // The recorder's own list, not a copy, so its count grows while a pass is running.
    const Ref<System::Collections::Generic::List<OstrevanDiagnostics::CapturedLogEntry>> list =
        m_Overlay->recorder->current;
    // Each pass measures what the one before left and logs more while doing so, so the measured
    // count never catches up. Three passes show that this stays true and that the list does not
    // get stuck.
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        const int32_t before = list->Count();
        const size_t drawn = LogLines(DrawPass()).size();
        ASSERT_GT(list->Count(), before) << "measuring without a font logs";
        // The entries present when the pass began are all measured by its end; those added during
        // it may wait.
        EXPECT_GE(m_Overlay->currentMeasuredCount, before);
        EXPECT_LT(m_Overlay->currentMeasuredCount, list->Count()) << "what the last measuring logged waits";
        EXPECT_EQ(drawn, static_cast<size_t>(m_Overlay->currentMeasuredCount)) << "only measured entries are drawn";
        float y = 0.0f;
        // Checks the stored places rather than the drawn ones: an entry counted as measured
        // without a height would fail here and would put the next one on top of it.
        for (int32_t i = 0; i < m_Overlay->currentMeasuredCount; ++i)
        {
            EXPECT_FLOAT_EQ((*list)[i]->y, y) << i;
            EXPECT_GT((*list)[i]->height, 0.0f) << i;
            y += (*list)[i]->height;
        }
    }
    SetTextRenderingModule(previous);
}

TEST_F(ReportOverlayGuiTest, AFingerBeginningInTheLogViewScrollsItInReferenceUnitsAndTheViewClamps)
{
    // A 1600 x 960 screen: the log view is 1360 pixels wide on it.
    UseScreen(1600, 960);
    Start(true);
    for (int32_t i = 0; i < 100; ++i)
        QuarnEngine::Debug::Log(Text("line " + std::to_string(i)));
    // The scale is 2 here, so a click on the unscaled rectangle would miss the button.
    ClickScaled(GUICallKind::Button, ReportOverlay::kShowLogCaption);
    ASSERT_TRUE(m_Overlay->showLog);
    // The first pass with the log shown measures the lines; before it the content height is not
    // known.
    DrawPass();
    ASSERT_GT(m_Overlay->currentContentHeight, 480) << "taller than the view";

    // Every touch carries the same time, so its own delta time is 0 and the drag is unscaled.
    const auto frame = [&](int32_t finger, TouchPhase phase, float x, float y)
    {
        // One frame of touch: record the finger, let the input system take it over, then run a GUI
        // pass so that the overlay sees this phase before the next is recorded.
        RecordTouch(finger, phase, TouchType::Direct, x, y, 1, 1.0);
        ProcessTouchTable();
        DrawPass();
    };
    frame(1, TouchPhase::Began, 1400.0f, 500.0f);
    EXPECT_EQ(m_Overlay->scrollFinger, -1) << "x 1400 is 700 reference units: right of the view";
    // The rejected finger is lifted, so the next one is the only finger down.
    frame(1, TouchPhase::Ended, 1400.0f, 500.0f);

    frame(2, TouchPhase::Began, 1300.0f, 500.0f);
    EXPECT_EQ(m_Overlay->scrollFinger, 2) << "x 1300 is 650 reference units: inside";
    // Moving up by 100 pixels scrolls by 0.3 of that, 30 units; the following move back by 40
    // pixels takes off 12 and leaves 18, which is 0.3 * 60.
    frame(2, TouchPhase::Moved, 1300.0f, 600.0f);
    EXPECT_FLOAT_EQ(m_Overlay->scroll.y, 0.3f * 100.0f);
    EXPECT_FLOAT_EQ(m_Overlay->scroll.x, 0.0f) << "only vertical";
    frame(2, TouchPhase::Moved, 1300.0f, 560.0f);
    EXPECT_FLOAT_EQ(m_Overlay->scroll.y, 0.3f * 60.0f) << "down again";
    frame(2, TouchPhase::Moved, 1300.0f, 100000.0f);
    // A frame without movement. The drag before it has put the scroll position far past the end,
    // and this pass is the one that brings it back.
    frame(2, TouchPhase::Stationary, 1300.0f, 100000.0f);
    const float bottom = static_cast<float>(m_Overlay->currentContentHeight) - 480.0f;
    EXPECT_FLOAT_EQ(m_Overlay->scroll.y, bottom) << "the view clamps a drag past its end on the next pass";
    // The movement that comes with the release still counts: it carries the position from the
    // bottom to far above the top. The finger is let go in the same frame, and the extra pass
    // below does the clamping.
    frame(2, TouchPhase::Ended, 1300.0f, -200000.0f);
    EXPECT_EQ(m_Overlay->scrollFinger, -1);
    DrawPass();
    EXPECT_FLOAT_EQ(m_Overlay->scroll.y, 0.0f) << "and past its top";
}

TEST_F(ReportOverlayGuiTest, SendIsOffAfterASuccessUntilClosedAndOnAgainAfterAFailure)
{
    Start(true);
    // The edit is aimed at the field by its present text, which is empty in a fresh set-up.
    GUIRecording::EditOnce("", "tester 9");
    DrawPass();
    DrawPass();
    EXPECT_EQ(m_Overlay->userText->ToUtf8(), "tester 9");
    EXPECT_FALSE(QuarnEngine::PlayerPrefs::HasKey(Text(ReportOverlay::kUserTextKey))) << "typing saves nothing";
    {
        // The server lives only for this block, so the sends further down cannot reach it.
        ReportServerSupport::ReportServer server(ReportServerSupport::Reply::Line, "OK\n");
        m_Overlay->serverPort = Text(std::to_string(server.Port()));
        ClickPass(ReportOverlay::kSendCaption);
        // The newlines on both sides show that the text is sent as a line of its own.
        EXPECT_NE(server.Received().find("\ntester 9\n"), std::string::npos);
    }
    EXPECT_EQ(m_Overlay->status->ToUtf8(), ReportOverlay::kSuccessStatus);
    EXPECT_EQ(QuarnEngine::PlayerPrefs::GetString(Text(ReportOverlay::kUserTextKey))->ToUtf8(), "tester 9");
    EXPECT_FALSE(m_Overlay->canSend);
    // With the port closed, a second send would change the status to a failure. The status staying
    // at success therefore proves that the click sent nothing.
    m_Overlay->serverPort = Text(std::to_string(ReportServerSupport::ClosedPort()));
    ClickPass(ReportOverlay::kSendCaption);
    DrawPass();
    EXPECT_EQ(m_Overlay->status->ToUtf8(), ReportOverlay::kSuccessStatus) << "the button is off: no second send";

    ClickPass(ReportOverlay::kCloseCaption);
    EXPECT_TRUE(m_Overlay->canSend) << "closing resets it";
    // Only visible is set. Close left the choice of panel as it was, so the Send button is drawn
    // again and takes the next click.
    m_Overlay->visible = true;
    ClickPass(ReportOverlay::kSendCaption);
    EXPECT_EQ(m_Overlay->status->ToUtf8(), std::string(ReportOverlay::kFailurePrefix) + "Send failed");
    // The failed send itself does not enable the button; the next pass does.
    DrawPass();
    EXPECT_TRUE(m_Overlay->canSend) << "a failure enables the button again";
    ClickPass(ReportOverlay::kSendCaption);
    // Read directly after the click, before another pass can enable the button again, so false
    // means that this click did start a send.
    EXPECT_FALSE(m_Overlay->canSend) << "and it sends again";
}
} // namespace ReportOverlayGuiTests
