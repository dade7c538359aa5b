// The frame-rate display: its ring of readings drawn newest first and fading, a frame time of 0 keeping
// the rate, the anchor moving the label at the next pass, the toggle, a history size of 0 drawing
// nothing, and the extremes not tracked while the developer console is enabled; the console's file
// entries as labels; drawn in real GUI passes, its settings edited through real clicks and keys.
#include "Game/Screens/FrameRateDisplay.h"
#include "Game/Tests/GUIPasses.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/Diagnostics/Console/DebugConsole.h"
#include "Libraries/Diagnostics/Console/DeveloperConsole.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::FrameRateDisplay;
using OstrevanDiagnostics::DebugConsole;
using OstrevanDiagnostics::DeveloperConsole;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIDrawCall;

namespace FrameRateDisplayTests
{
// Each test drives the display by hand: Pass runs one frame at a chosen time scale, calls OnGUI
// inside the host's repaint and returns the labels drawn. At scale 1 a frame of 0.02 s reads as 50
// fps.
class FrameRateDisplayTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        GUIPasses::EnsureModule();
        GUIPasses::Reset();
        // Without a layout pass: one OnGUI call, one reading, per repaint.
        Make("gui")->AddComponent<GUIPassHost>()->set_useGUILayout(false);
        // The display wakes disabled, so the engine does not call its OnGUI as well, and a pass
        // takes one reading.
        m_Display = Make("frame rate")->AddComponent<FrameRateDisplay>();
        m_Display->useSmoothDeltaTime = false; // the frame's own time: the fixture's frames are 0.02 s
        // With no interval to wait for, every pass takes a new reading; tests raise it to get a
        // pass without one.
        m_Display->updateInterval = 0.0f;
    }
    void TearDown() override
    {
        // The reference is dropped before the base fixture takes the scene down.
        m_Display = nullptr;
        // The time scale is global and would otherwise carry a test's 0.5 or 2 into the next one.
        QuarnEngine::Time::set_timeScale(1.0f);
        GUIPasses::Reset();
        SimulationSceneFixture::TearDown();
    }
    // One frame at that time scale (a scale of 0.5 halves the frame time), then a repaint of the
    // (disabled, so undispatched) display through the host; its labels.
    std::vector<GUIDrawCall> Pass(float timeScale = 1.0f)
    {
        // Set before the frame runs, so it shapes the frame time that the repaint reads: 0.5 gives
        // 0.01 s and 100 fps, 2 gives 0.04 s and 25 fps, and 0 gives no time at all.
        QuarnEngine::Time::set_timeScale(timeScale);
        RunFrame();
        // Cleared between the frame and the repaint, so the recording holds the calls of this
        // repaint alone.
        QuarnEngine::GUIRecording::Clear();
        GUIPasses::RunWith([&] { m_Display->OnGUI(); });
        std::vector<GUIDrawCall> labels;
        for (const GUIDrawCall& call : QuarnEngine::GUIRecording::Calls())
            if (call.kind == GUICallKind::Label)
                labels.push_back(call);
        return labels;
    }
    static std::vector<std::string> Texts(const std::vector<GUIDrawCall>& calls)
    {
        std::vector<std::string> texts;
        for (const GUIDrawCall& call : calls)
            texts.push_back(call.text);
        return texts;
    }

    Ref<FrameRateDisplay> m_Display;
};
} // namespace FrameRateDisplayTests

using namespace FrameRateDisplayTests;

// With room for one line the next index wraps to 0 after each reading, so the second text replaces
// the first and the count stays 1.
TEST_F(FrameRateDisplayTest, HistorySizeOneShowsOneLineReplacedAtEachReading)
{
    EXPECT_EQ(Texts(Pass()), std::vector<std::string>{"50.000 fps"});
    EXPECT_EQ(Texts(Pass(0.5f)), std::vector<std::string>{"100.000 fps"});
    EXPECT_EQ(m_Display->lines->Count(), 1);
    EXPECT_EQ(m_Display->nextLine, 0);
}

TEST_F(FrameRateDisplayTest, HistorySizeThreeDrawsTheNewestOpaqueAndOlderLinesFading)
{
    m_Display->historySize = 3;
    Pass();
    Pass(0.5f);
    const std::vector<GUIDrawCall> reading = Pass(2.0f);
    // Too long for the next pass to take a reading, so that pass must draw the same three lines
    // from the ring.
    m_Display->updateInterval = 100.0f;
    const std::vector<GUIDrawCall> between = Pass();
    for (const std::vector<GUIDrawCall>* labels : {&reading, &between})
    {
        SCOPED_TRACE(labels == &reading ? "the pass taking the reading" : "a pass between readings");
        // An assertion that stops the test, because the loop below indexes three labels.
        ASSERT_EQ(Texts(*labels), (std::vector<std::string>{"25.000 fps", "100.000 fps", "50.000 fps"}));
        // The fade of 0.8 is spread over the three lines in steps of 0.8 / 3, which gives 1, about
        // 0.733 and about 0.467, so the oldest line stays visible.
        const float alphas[] = {1.0f, 1.0f - 0.8f / 3.0f, 1.0f - 1.6f / 3.0f};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR((*labels)[i].textColor.a, alphas[i], 1e-5f) << "line " << i;
        EXPECT_FLOAT_EQ((*labels)[1].rect.get_y() - (*labels)[0].rect.get_y(), QuarnEngine::Screen::get_height() * 0.02f)
            << "older lines below the top anchor";
    }
}

// A rate is one over the frame time, which has no value at 0: the stored frame time becomes 0
// while the last rate, 50, stays.
TEST_F(FrameRateDisplayTest, AFrameTimeOfZeroKeepsTheRate)
{
    Pass();
    EXPECT_EQ(Texts(Pass(0.0f)), std::vector<std::string>{"50.000 fps"});
    EXPECT_EQ(m_Display->frameTime, 0.0f);
    EXPECT_FLOAT_EQ(m_Display->get_frameRate(), 50.0f);
}

TEST_F(FrameRateDisplayTest, AnAnchorChangeMovesTheLabelAtTheNextPass)
{
    const float width = static_cast<float>(QuarnEngine::Screen::get_width());
    const float height = static_cast<float>(QuarnEngine::Screen::get_height());
    const float line = height * 0.02f;
    struct Case
    {
        // The order matters: 9 is not a known anchor, so it keeps the alignment and the rectangle
        // that 5 has just set but draws nothing. The 4 after it shows that a known anchor draws
        // again.
        int32_t anchor;
        QuarnEngine::TextAnchor alignment;
        // The label is as wide as the screen and sits 2 pixels from the edges. On the right, x =
        // width - 2 - width = -2, which puts its right edge at width - 2.
        float x, y;
        bool draws;
    };
    const Case cases[] = {
        {1, QuarnEngine::TextAnchor::UpperLeft, 2.0f, 2.0f, true},
        {2, QuarnEngine::TextAnchor::UpperRight, width - 2.0f - width, 2.0f, true},
        {5, QuarnEngine::TextAnchor::LowerRight, width - 2.0f - width, height - 2.0f - line, true},
        {9, QuarnEngine::TextAnchor::LowerRight, width - 2.0f - width, height - 2.0f - line, false}, // kept
        {4, QuarnEngine::TextAnchor::LowerLeft, 2.0f, height - 2.0f - line, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        m_Display->anchor = c.anchor;
        const std::vector<GUIDrawCall> labels = Pass();
        EXPECT_EQ(labels.size(), c.draws ? 1u : 0u);
        EXPECT_EQ(m_Display->style->get_alignment(), c.alignment);
        EXPECT_FLOAT_EQ(m_Display->labelRect.get_x(), c.x);
        EXPECT_FLOAT_EQ(m_Display->labelRect.get_y(), c.y);
    }
}

TEST_F(FrameRateDisplayTest, ToggleTwiceReturnsToTheHiddenDisabledState)
{
    EXPECT_FALSE(m_Display->get_enabled()) << "disabled when it wakes";
    m_Display->Toggle();
    EXPECT_TRUE(m_Display->get_enabled());
    EXPECT_TRUE(m_Display->get_shown());
    m_Display->Toggle();
    EXPECT_FALSE(m_Display->get_enabled());
    EXPECT_FALSE(m_Display->get_shown());
}

// The ring is neither emptied nor advanced: it keeps the one line of the first pass, although the
// rate moves on to 100.
TEST_F(FrameRateDisplayTest, HistorySizeZeroDrawsNothingAndLeavesTheRingAlone)
{
    Pass();
    m_Display->historySize = 0;
    EXPECT_TRUE(Pass(0.5f).empty());
    EXPECT_EQ(m_Display->lines->Count(), 1);
    EXPECT_EQ(m_Display->nextLine, 0);
    EXPECT_FLOAT_EQ(m_Display->get_frameRate(), 100.0f) << "the reading is still taken";
}

TEST_F(FrameRateDisplayTest, MinAndMaxStayWhileTheConsoleIsEnabled)
{
    // This first reading, taken with no console present, sets both extremes to 50.
    Pass();
    Ref<DebugConsole> console = Make("console")->AddComponent<DebugConsole>();
    console->set_enabled(true); // the console wakes hidden
    // These readings of 100 and 25 fps would move both extremes if they were tracked.
    Pass(0.5f);
    Pass(2.0f);
    EXPECT_FLOAT_EQ(m_Display->maxRate, 50.0f);
    EXPECT_FLOAT_EQ(m_Display->minRate, 50.0f);
    console->set_enabled(false);
    // The same two rates again, now with the console disabled, so they become the new maximum and
    // minimum.
    Pass(0.5f);
    Pass(2.0f);
    EXPECT_FLOAT_EQ(m_Display->maxRate, 100.0f);
    EXPECT_FLOAT_EQ(m_Display->minRate, 25.0f);
    m_Display->ResetMinMax();
    // -1 marks that no maximum has been taken yet, as a real rate is not negative.
    EXPECT_EQ(m_Display->maxRate, -1.0f);
}

// The first entry has a detail text and takes two labels; the second has a null one and takes a
// single label, so three texts are expected.
TEST_F(FrameRateDisplayTest, TheConsoleShowsItsFileEntriesAsLabels)
{
    Ref<DeveloperConsole> console = Make("console")->AddComponent<DeveloperConsole>();
    console->AddFileEntry(System::String::FromUtf8("settings.json"), true, System::String::FromUtf8("3 values"));
    console->AddFileEntry(System::String::FromUtf8("levels.bin"), false, Ref<System::String>());
    QuarnEngine::GUIRecording::Clear();
    GUIPasses::RunWith([&] { console->DrawFileEntries({0.0f, 0.0f, 400.0f}); });
    // Takes the texts of all recorded calls, not just labels, so any other control drawn would
    // fail the comparison.
    std::vector<std::string> texts;
    for (const GUIDrawCall& call : QuarnEngine::GUIRecording::Calls())
        texts.push_back(call.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"settings.json: loaded", "3 values", "levels.bin: missing"}));
}

// A text that is no number sets a default, 1 line or 0.2 s, rather than keeping the value from
// before the edit.
TEST_F(FrameRateDisplayTest, TheSettingsRowsTakeTheEditedValuesAndFallBackOnTextsThatAreNoNumbers)
{
    struct Case
    {
        const char* history;
        const char* interval;
        int32_t historySize;
        float updateInterval;
    };
    const Case cases[] = {{"4", "0.5", 4, 0.5f}, {"many", "soon", 1, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.history);
        // The starting values match the texts that EditWith looks for, "2" and "0.25", and differ
        // from both cases' results, so an edit that did nothing would show.
        m_Display->historySize = 2;
        m_Display->updateInterval = 0.25f;
        OstrevanDiagnostics::DebugGuiLayout end{};
        // Each GUI pass overwrites the returned layout, so the check below sees that of the last
        // one.
        const auto draw = [&] { end = m_Display->DrawSettings(true, {0.0f, 10.0f, 400.0f}); };
        GUIPasses::EditWith("2", c.history, draw);
        GUIPasses::EditWith("0.25", c.interval, draw);
        EXPECT_EQ(m_Display->historySize, c.historySize);
        EXPECT_FLOAT_EQ(m_Display->updateInterval, c.updateInterval);
        EXPECT_GT(end.y, 10.0f);
        // Drops input left over from this case before the next one edits the same fields.
        QuarnEngine::GUIRecording::ClearInput();
    }
    // With false the rows take no space, and the layout comes back at the y it was given.
    OstrevanDiagnostics::DebugGuiLayout unchanged{};
    GUIPasses::RunWith([&] { unchanged = m_Display->DrawSettings(false, {0.0f, 10.0f, 400.0f}); });
    EXPECT_EQ(unchanged.y, 10.0f);
}
} // namespace GameTests
