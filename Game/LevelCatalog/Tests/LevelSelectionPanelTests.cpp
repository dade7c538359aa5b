// The level selection's developer panel, drawn in real GUI passes whose clicks the recording test aid
// queues at the drawn buttons: paging round both ways, the status button's cycle, the bulk buttons (the set keeps a higher
// status), the collapsed panel and the empty catalogue; the expanded panel as the console's draw method.
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/Tests/ConsoleDrawPasses.h"
#include "Game/Tests/DebugPanelTestScripts.h"
#include "Game/Tests/GUIPasses.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LevelSelectionPanelTests
{
using namespace Brenvik;
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::GUICallKind;
namespace GUIRecording = QuarnEngine::GUIRecording;

// Draws the selection's panel through GUI passes and checks the recorded draw calls, the returned
// cursor and the progress that clicks leave in the store. A drawing helper clears the recording,
// queues at most one click and runs the passes, so the recorded calls belong to the latest draw.
// The click acts after the repaint that drew its button, so its effect on the picture shows in the
// next draw, while the group index and statuses can be read at once. SetUp needs the scene first,
// because the object that hosts the passes is made in it.
class LevelSelectionPanelTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        GUIPasses::EnsureModule();
        GUIPasses::Reset();
        Make("gui")->AddComponent<GUIPassHost>();
    }
    void TearDown() override
    {
        GUIPasses::Reset();
        CatalogSceneFixture::TearDown();
    }
    // Draws the panel in the passes of one repaint, with a click on the first button of that text when
    // given.
    DebugGuiLayout Draw(bool expanded, const char* click = nullptr)
    {
        GUIRecording::Clear();
        if (click != nullptr)
            GUIRecording::ClickOnce(click);
        // Each pass overwrites the cursor, so the one of the last pass is returned.
        DebugGuiLayout cursor{};
        GUIPasses::RunWith([&] { cursor = m_Selection->DrawDebugPanel(expanded, DebugGuiLayout{5.0f, 10.0f, 800.0f}); });
        // Takes back the queued input, so that a click that met no button does not carry over into
        // the next draw.
        GUIRecording::ClearInput();
        return cursor;
    }
    // The texts of the recorded calls of that kind, in order.
    static std::vector<std::string> Drawn(GUICallKind kind)
    {
        std::vector<std::string> texts;
        for (const QuarnEngine::GUIDrawCall& call : GUIRecording::Calls())
            if (call.kind == kind)
                texts.push_back(call.text);
        return texts;
    }
    // Asked from the highest status down, so that a status of 2 is not reported as 1.
    int32_t StatusOf(const char* id)
    {
        return m_Store->HasStatus(Text(id), 2) ? 2 : m_Store->HasStatus(Text(id), 1) ? 1 : 0;
    }
};

TEST_F(LevelSelectionPanelTest, PagingRoundsBothWaysAndShowsTheGroupKeyInBold)
{
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0), LevelOf("c1", "C", 0)});
    Draw(true, CatalogTexts::kPanelPrevious);
    // The index counts from zero, unlike the group numbers: going back from 0 among three groups
    // gives 2.
    EXPECT_EQ(m_Selection->debugGroupIndex, 2) << "back from the first group: the last";
    // Drawn once more without a click, since the recording of the draw above still shows the group
    // from before its click.
    Draw(true);
    // Call 0 is the button to the left, call 1 the key's label.
    const QuarnEngine::GUIDrawCall& key = GUIRecording::Calls()[1];
    EXPECT_EQ(key.kind, GUICallKind::Label);
    EXPECT_EQ(key.text, "C");
    ASSERT_FALSE(key.style.IsNull());
    EXPECT_EQ(key.style->get_fontStyle(), QuarnEngine::FontStyle::Bold);
    EXPECT_EQ(key.style->get_alignment(), QuarnEngine::TextAnchor::MiddleCenter);
    // The paging row takes 0.875 of the width, cut into eight cells: 800 gives 700 and a cell of
    // 87.5. The label leaves one cell free on the left and covers six, so it starts at 92.5 and is
    // 525 wide.
    const float cell = 0.875f * 0.125f * 800.0f;
    EXPECT_FLOAT_EQ(key.rect.m_XMin, 5.0f + cell);
    EXPECT_FLOAT_EQ(key.rect.m_Width, 6.0f * cell);
    Draw(true, CatalogTexts::kPanelNext);
    EXPECT_EQ(m_Selection->debugGroupIndex, 0) << "on from the last group: the first";
    Draw(true, CatalogTexts::kPanelNext);
    EXPECT_EQ(m_Selection->debugGroupIndex, 1);
}

TEST_F(LevelSelectionPanelTest, TheStatusButtonCyclesNoneSolvedSecondTierNone)
{
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0)});
    const char* const* names = CatalogTexts::kPanelStatusNames;
    Draw(true);
    EXPECT_EQ(Drawn(GUICallKind::Label), (std::vector<std::string>{"A", "01 a1", "02 a2"}));
    // The button carries the name of the present status, and a click moves on to the next. In the
    // first step both rows show the same name and the first one, that of a1, is hit; in the later
    // steps a1 alone shows the clicked name, because a2 stays at 0.
    const std::vector<int32_t> expected = {1, 2, 0};
    for (int32_t step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(names[step]);
        Draw(true, names[step]);
        EXPECT_EQ(StatusOf("a1"), expected[step]) << "the first button of that text is a1's";
        EXPECT_EQ(StatusOf("a2"), 0);
    }
    // Clearing the status in the last step does not take the tracker's number back.
    EXPECT_EQ(m_Tracker->GetHighest(0), 1) << "raised when set";
}

TEST_F(LevelSelectionPanelTest, TheBulkButtonsSetAtLeastSolvedKeepingAHigherStatusAndClear)
{
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), SideOf("s", "A"), LevelOf("b1", "B", 0)});
    Solve("a1", 2);
    // The bulk buttons work on the group the panel stands at, here the first, A, even while it is
    // collapsed.
    Draw(false, CatalogTexts::kPanelSolveAll);
    EXPECT_EQ(StatusOf("a1"), 2) << "kept";
    EXPECT_EQ(StatusOf("a2"), 1);
    EXPECT_EQ(StatusOf("s"), 1);
    EXPECT_EQ(StatusOf("b1"), 0) << "another group";
    // a2, the second level of kind 0, was newly solved by the button and raises the number to 2.
    EXPECT_EQ(m_Tracker->GetHighest(0), 2);
    EXPECT_EQ(Drawn(GUICallKind::Button), (std::vector<std::string>{CatalogTexts::kPanelSolveAll, CatalogTexts::kPanelClearAll}))
        << "collapsed: only the bulk buttons";
    EXPECT_TRUE(Drawn(GUICallKind::Label).empty());
    Draw(true, CatalogTexts::kPanelClearAll);
    EXPECT_EQ(StatusOf("a1"), 0);
    EXPECT_EQ(StatusOf("a2"), 0);
    EXPECT_EQ(StatusOf("s"), 0);
}

TEST_F(LevelSelectionPanelTest, TheCursorMovesDownOneRowPerLineAndKeepsItsLeftEdge)
{
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), LevelOf("b1", "B", 0)});
    const float dpi = QuarnEngine::Screen::get_dpi();
    // A row is 20 high at 117.5 dpi and grows in proportion, so 235 dpi would give 40. A dpi of 0
    // stands for an unknown screen and leaves the scale at 1.
    const float row = 20.0f * (dpi == 0.0f ? 1.0f : dpi / 117.5f);
    EXPECT_FLOAT_EQ(OstrevanDiagnostics::DebugGuiScale::get_RowHeight(), row);
    const DebugGuiLayout cursor = Draw(true);
    // b1 adds no row, since it belongs to a group that is not shown. At scale 1 the cursor ends at
    // 10 + 80 = 90.
    EXPECT_FLOAT_EQ(cursor.y, 10.0f + 4.0f * row) << "paging, bulk buttons and two entries";
    EXPECT_FLOAT_EQ(cursor.x, 5.0f);
    EXPECT_FLOAT_EQ(cursor.width, 800.0f);
    // Three calls for the paging row and two for the bulk buttons come first, so the first entry's
    // label has index 5.
    const QuarnEngine::GUIDrawCall& entryLabel = GUIRecording::Calls()[5];
    EXPECT_EQ(entryLabel.text, "01 a1");
    EXPECT_FLOAT_EQ(entryLabel.rect.m_XMin, 15.0f) << "indented by 10";
    // The indent leaves 790 of the 800, and the label takes half of that.
    EXPECT_FLOAT_EQ(entryLabel.rect.m_Width, 395.0f);
}

TEST_F(LevelSelectionPanelTest, TheOverlaysGUIPassThroughTheGUIModulePagesAndCyclesTheStatus)
{
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0)});
    ASSERT_NE(GetGUIModule(), nullptr);
    Ref<PanelOverlay> overlay = Make("overlay")->AddComponent<PanelOverlay>();
    overlay->panel = Ref<OstrevanDiagnostics::IDebugPanel>(m_Selection.Get());
    ASSERT_NE(overlay->GetCachedPtr(), nullptr);
    // Through the GUI manager: the repaint that draws and queues the click, then the click's events.
    const auto pass = [&](const char* click) {
        GUIRecording::Clear();
        GUIRecording::ClickOnce(click);
        GUIPasses::Run();
        GUIRecording::ClearInput();
    };
    // With two groups, going back from the first and then on again returns to A, so that a1 is
    // drawn for the status clicks that follow.
    pass(CatalogTexts::kPanelPrevious);
    EXPECT_EQ(m_Selection->debugGroupIndex, 1) << "back from the first group: the last";
    pass(CatalogTexts::kPanelNext);
    EXPECT_EQ(m_Selection->debugGroupIndex, 0);
    const std::vector<int32_t> expected = {1, 2, 0};
    for (int32_t step = 0; step < 3; ++step)
    {
        pass(CatalogTexts::kPanelStatusNames[step]);
        EXPECT_EQ(StatusOf("a1"), expected[step]);
    }
    EXPECT_GT(overlay->cursor.y, 0.0f) << "the overlay went on with the returned cursor";
}

TEST_F(LevelSelectionPanelTest, AnEmptyCatalogueDrawsNothing)
{
    Build({});
    const DebugGuiLayout cursor = Draw(true);
    // Without a group there is no row at all, not even the bulk buttons, and the cursor comes back
    // where it was.
    EXPECT_FLOAT_EQ(cursor.y, 10.0f);
    EXPECT_TRUE(GUIRecording::Calls().empty());
}
// As the console runs its draw method: expanded, measured and drawn in every pass; measuring draws
// nothing and answers no click, the status button's click cycles once.
TEST_F(LevelSelectionPanelTest, AsTheConsolesDrawMethodTheExpandedPanelIsMeasuredWithoutControlsAndAClickActsOnce)
{
    // Both entries share one group although their kinds differ, so both rows are drawn and both
    // buttons start with the same name.
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 1)});
    ConsoleDrawPasses passes(m_Selection);
    ASSERT_EQ(passes.DrawMethodName(), "DrawConsoleRows");
    const DebugGuiLayout at{5.0f, 10.0f, 800.0f};
    const char* unsolved = CatalogTexts::kPanelStatusNames[0];
    // The click waits at a button name that is drawn later, but this run measures and does not
    // draw, so the status must not move.
    passes.Run(at, unsolved, false);
    EXPECT_EQ(StatusOf("a1"), 0) << "measuring answers no click";
    passes.Run(at, unsolved, true);
    // The panel's method runs in several passes for one click. If more than one of them took it,
    // the status would be 2 or back at 0.
    EXPECT_EQ(StatusOf("a1"), 1) << "one step of the cycle";
    EXPECT_EQ(StatusOf("a2"), 0);
    EXPECT_FLOAT_EQ(passes.drawn, 4.0f * OstrevanDiagnostics::DebugGuiScale::get_RowHeight())
        << "paging, bulk and two entry rows";
    EXPECT_EQ(passes.largestDifference, 0.0f);
    EXPECT_EQ(passes.eventsUsedWhileMeasuring, 0);
    EXPECT_EQ(passes.controlsDrawnWhileMeasuring, 0);
}
} // namespace LevelSelectionPanelTests
} // namespace GameTests
