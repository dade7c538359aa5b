// The developer panels as the developer console runs them: found as the component's one draw method,
// measured from ((0, 0, 0), false) and drawn at a layout with true in every GUI pass. Measuring advances
// by what drawing takes, draws no control and answers no click; a click acts once, in the drawing call.
#include "Game/SceneStates/SizeValues/SizeValuesPanel.h"
#include "Game/Screens/FrameRateDisplay.h"
#include "Game/Tests/ConsoleDrawPasses.h"
#include "Game/Tests/GUIPasses.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/Diagnostics/Console/DeveloperConsole.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace GameTests
{
namespace ConsoleDrawMethodTests
{
using OstrevanDiagnostics::DebugGuiLayout;

class ConsoleDrawMethodTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        GUIPasses::EnsureModule();
        GUIPasses::Reset();
        Make("gui")->AddComponent<GUIPassHost>();
    }
    void TearDown() override
    {
        GUIPasses::Reset();
        SimulationSceneFixture::TearDown();
    }
};

// A panel made in the scene, and the state its click changes, as a text.
struct Panel
{
    Ref<QuarnEngine::Component> component;
    std::function<std::string()> state;
};

TEST_F(ConsoleDrawMethodTest, MeasuringAdvancesAsDrawingDoesWithoutControlsAndAClickActsOnce)
{
    const float row = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    const float largeRow = OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight();
    struct Case
    {
        const char* name;
        std::function<Panel(ConsoleDrawMethodTest&)> make;
        const char* method;
        const char* click; // null: nothing to click
        std::string clicked; // the state after one click
        float advance;
    };
    const Case cases[] = {
        {"frame-rate settings",
         [](ConsoleDrawMethodTest& test) {
             Ref<Brenvik::FrameRateDisplay> display = test.Make("frame rate")->AddComponent<Brenvik::FrameRateDisplay>();
             display->useSmoothDeltaTime = false;
             return Panel{display, [display] { return std::string(display->useSmoothDeltaTime ? "on" : "off"); }};
         },
         "DrawConsoleRows",
         "Smoothed frame time",
         "on",
         3.0f * largeRow},
        {"size values",
         [](ConsoleDrawMethodTest& test) {
             Ref<Brenvik::PlayableEntry> level = test.MakeLevel(0);
             Ref<Brenvik::SizeValuesPanel> panel = test.Make("panel")->AddComponent<Brenvik::SizeValuesPanel>();
             panel->SetModel(level);
             panel->editedWidth = 3.0f;
             return Panel{panel, [level] { return std::to_string(level->get_Layout()->FirstValue); }};
         },
         "DrawConsoleRows",
         "Apply size",
         std::to_string(3.0f),
         3.0f * row + Brenvik::SizeValuesPanel::kGap},
        {"file entries",
         [](ConsoleDrawMethodTest& test) {
             Ref<OstrevanDiagnostics::DeveloperConsole> console =
                 test.Make("console")->AddComponent<OstrevanDiagnostics::DeveloperConsole>();
             console->AddFileEntry(System::String::FromUtf8("settings.json"), true, System::String::FromUtf8("3 values"));
             console->AddFileEntry(System::String::FromUtf8("levels.bin"), false, Ref<System::String>());
             return Panel{console, [] { return std::string(); }};
         },
         "DrawFileEntries",
         nullptr,
         "",
         3.0f * row},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Panel panel = c.make(*this);
        const std::string before = panel.state();
        ConsoleDrawPasses passes(panel.component);
        ASSERT_EQ(passes.DrawMethodName(), c.method);
        const DebugGuiLayout at{5.0f, 10.0f, 300.0f};

        // The repaint draws (so the click is queued at the drawn control); the events only measure.
        passes.Run(at, c.click, false);
        EXPECT_EQ(panel.state(), before) << "a click answered by measuring";
        EXPECT_FLOAT_EQ(passes.measured, c.advance);

        passes.Run(at, c.click, true);
        EXPECT_EQ(panel.state(), c.clicked) << "the click acts once";
        EXPECT_FLOAT_EQ(passes.drawn, c.advance);
        EXPECT_GT(passes.measurings, 2);
        EXPECT_EQ(passes.largestDifference, 0.0f);
        EXPECT_EQ(passes.eventsUsedWhileMeasuring, 0);
        EXPECT_EQ(passes.controlsDrawnWhileMeasuring, 0);
        QuarnEngine::Object::DestroyImmediate(panel.component->get_gameObject());
    }
}
} // namespace ConsoleDrawMethodTests
} // namespace GameTests
