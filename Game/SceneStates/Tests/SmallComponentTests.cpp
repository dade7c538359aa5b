// The small scene components: the body state logger's speed log after a step and one dump per request,
// and the size values panel drawn through the recording developer GUI (edits, a text that is not a
// number, the apply button, the collapsed form).
#include "Game/Events/GameEvent.h"
#include "Game/SceneStates/SizeValues/SizeValuesPanel.h"
#include "Game/Simulation/BodyStateLogger.h"
#include "Game/Tests/GUIPasses.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace SmallComponentTests
{
using Brenvik::BodyStateLogger;
using Brenvik::SizeValuesPanel;
namespace Recording = QuarnEngine::GUIRecording;

// Adds nothing to the fixture; it gives these tests a suite name of their own, as TEST_F names the
// suite after the class.
class SceneComponentTest : public SimulationSceneFixture
{
};

TEST_F(SceneComponentTest, TheLoggerLogsTheSpeedAfterEachStepAndOneDumpPerRequest)
{
    MakeSimulation();
    Ref<Brenvik::FarseerRigidbody> body = MakeBody("body", 1.0f, 2.0f);
    m_World->CreateWorld(false);
    RunFrame();
    // Added after the world was created and a frame has run; the next frame lets the logger find
    // its stepper, without which it could not hear the steps.
    Ref<BodyStateLogger> logger = body->get_gameObject()->AddComponent<BodyStateLogger>();
    RunFrame();
    ASSERT_TRUE(logger->stepper);
    // Frames may already have logged steps, so the test compares with a count taken just before
    // raising the event by hand.
    const int steps = CountLogged("Body step");
    m_Stepper->afterStepPhase5->Raise();
    EXPECT_EQ(CountLogged("Body step"), steps + 1);

    EXPECT_EQ(CountLogged("Body state of"), 0);
    logger->logRequested = true;
    // Three frames with the flag raised once: the logger must clear the flag itself, or each frame
    // would dump again.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(CountLogged("Body state of"), 1) << "one dump per request";
    EXPECT_FALSE(logger->logRequested);

    // The event outlives the component, so a handler left behind would still be called and the
    // count would rise.
    QuarnEngine::Object::DestroyImmediate(logger);
    const int after = CountLogged("Body step");
    m_Stepper->afterStepPhase5->Raise();
    EXPECT_EQ(CountLogged("Body step"), after) << "unsubscribed when destroyed";
}

TEST_F(SceneComponentTest, TheSizePanelEditsAndAppliesAndRefusesAWidthThatIsNoNumber)
{
    Ref<Brenvik::PlayableEntry> level = MakeLevel(0);
    Ref<SizeValuesPanel> panel = Make("panel")->AddComponent<SizeValuesPanel>();
    panel->SetModel(level);
    EXPECT_EQ(SizeValuesPanel::AsPlayableEntry(level).Get(), level.Get());
    EXPECT_FALSE(SizeValuesPanel::AsPlayableEntry(System::String::FromUtf8("text")));
    // Two different numbers, because the edits below pick a field by the text it shows.
    panel->editedWidth = 3.0f;
    panel->editedHeight = 4.0f;
    GUIPasses::EnsureModule();
    GUIPasses::Reset();
    Make("gui")->AddComponent<GUIPassHost>();
    const float row = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    // Drawn in real GUI passes: the edits and the click are queued at the drawn fields and button.
    OstrevanDiagnostics::DebugGuiLayout cursor{};
    // The lambda may run for several passes; cursor keeps the result of the last one.
    const auto draw = [&] { cursor = panel->DrawDebugRows(true, {0.0f, 10.0f, 100.0f}); };
    GUIPasses::EditWith("3", "wide", draw);
    GUIPasses::EditWith("4", "6.5", draw);
    // The click is queued and takes effect in the next run, after both edits, so the button
    // applies the edited values.
    Recording::ClickOnce("Apply size");
    GUIPasses::RunWith(draw);
    // Starting at 10, the open panel takes three rows and a gap.
    EXPECT_FLOAT_EQ(cursor.y, 10.0f + 3.0f * row + SizeValuesPanel::kGap);
    EXPECT_FLOAT_EQ(panel->editedWidth, 3.0f) << "not a number: kept";
    EXPECT_EQ(CountLogged("\"wide\" is not a number"), 1);
    EXPECT_FLOAT_EQ(panel->editedHeight, 6.5f);
    // Applying writes both values to the layout: the width kept at 3 and the new height 6.5, whose
    // half is 3.25.
    EXPECT_FLOAT_EQ(level->get_Layout()->FirstValue, 3.0f);
    EXPECT_FLOAT_EQ(level->get_Layout()->SecondValue, 6.5f);
    EXPECT_FLOAT_EQ(panel->HalfSize().y, 3.25f);

    // Drops the calls recorded so far, so an empty list below speaks for the collapsed drawing
    // alone.
    Recording::Clear();
    GUIPasses::RunWith([&] { cursor = panel->DrawDebugRows(false, {0.0f, 10.0f, 100.0f}); });
    EXPECT_FLOAT_EQ(cursor.y, 10.0f + SizeValuesPanel::kGap);
    EXPECT_TRUE(Recording::Calls().empty()) << "collapsed: no rows";
    GUIPasses::Reset();
}
} // namespace SmallComponentTests
} // namespace GameTests
