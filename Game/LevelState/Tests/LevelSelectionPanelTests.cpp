// The level selection's developer panel, drawn through the recording GUI whose clicks are answered by the
// drawn text: paging round both ways, the status button's cycle, the bulk buttons (the set keeps a higher
// status), the collapsed panel and the empty catalogue.
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/Tests/DebugPanelTestScripts.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "ScriptAPI/Core/Screen.h"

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

// Drives the selection's panel directly, without a GUI pass. The recorded calls and the pending
// click are shared by all tests, so both are emptied before and after each one.
class LevelSelectionPanelTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        GUIRecording::Clear();
        GUIRecording::ClearInput();
    }
    void TearDown() override
    {
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        CatalogSceneFixture::TearDown();
    }
    // Draws the panel once, with a click on the button of that text when given.
    DebugGuiLayout Draw(bool expanded, const char* click = nullptr)
    {
        // Afterwards the recording holds this draw alone, which is what lets the tests address
        // calls by index.
        GUIRecording::Clear();
        if (click != nullptr)
            GUIRecording::ClickOnce(click);
        DebugGuiLayout cursor = m_Selection->DrawDebugPanel(expanded, DebugGuiLayout{5.0f, 10.0f, 800.0f});
        // A click that no button took is dropped here and cannot reach the next draw.
        GUIRecording::ClearInput();
        return cursor;
    }
    // The texts of the recorded calls of that kind, in order.
    static std::vector<std::string> Drawn(GUICallKind kind)
    {
        std::vector<std::string> texts;
        // Reads only the latest draw, so a test has to look at its texts before drawing again.
        for (const QuarnEngine::GUIDrawCall& call : GUIRecording::Calls())
            if (call.kind == kind)
                texts.push_back(call.text);
        return texts;
    }
    int32_t StatusOf(const char* id)
    {
        // Asks for 2 before 1, so an entry for which both hold reads as 2; 0 means neither holds.
        return m_Store->HasStatus(Text(id), 2) ? 2 : m_Store->HasStatus(Text(id), 1) ? 1 : 0;
    }
};

TEST_F(LevelSelectionPanelTest, PagingRoundsBothWaysAndShowsTheGroupKeyInBold)
{
    // One entry in each of three groups gives the indices 0 to 2, so both wraps can be seen.
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0), LevelOf("c1", "C", 0)});
    Draw(true, CatalogTexts::kPanelPrevious);
    EXPECT_EQ(m_Selection->debugGroupIndex, 2) << "back from the first group: the last";
    // Draws again without a click, so that the recorded key belongs to the index the click left
    // behind.
    Draw(true);
    const QuarnEngine::GUIDrawCall& key = GUIRecording::Calls()[1];
    EXPECT_EQ(key.kind, GUICallKind::Label);
    EXPECT_EQ(key.text, "C");
    ASSERT_FALSE(key.style.IsNull());
    EXPECT_EQ(key.style->get_fontStyle(), QuarnEngine::FontStyle::Bold);
    EXPECT_EQ(key.style->get_alignment(), QuarnEngine::TextAnchor::MiddleCenter);
    // A cell is 0.875 * 0.125 * 800 = 87.5 wide, so the key starts at 92.5 and spans 525.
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
    const std::vector<int32_t> expected = {1, 2, 0};
    for (int32_t step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(names[step]);
        // Clicks the text of the status a1 has at that moment. In the first step a2 shows the same
        // text, and the click goes to the button drawn first; later a2 still shows the first text,
        // so only a1 matches.
        Draw(true, names[step]);
        EXPECT_EQ(StatusOf("a1"), expected[step]) << "the first button of that text is a1's";
        EXPECT_EQ(StatusOf("a2"), 0);
    }
    // a1 went up to 2 and is back at 0, yet 1 is expected: clearing a status does not lower this
    // value.
    EXPECT_EQ(m_Tracker->GetHighest(0), 1) << "raised when set";
}

TEST_F(LevelSelectionPanelTest, TheBulkButtonsSetAtLeastSolvedKeepingAHigherStatusAndClear)
{
    // Group A holds an entry already above solved, an untouched one and a side entry; b1 shows
    // that the buttons stop at the group being displayed.
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), SideOf("s", "A"), LevelOf("b1", "B", 0)});
    Solve("a1", 2);
    // Drawn collapsed, which also shows that the bulk buttons answer clicks in that form.
    Draw(false, CatalogTexts::kPanelSolveAll);
    EXPECT_EQ(StatusOf("a1"), 2) << "kept";
    EXPECT_EQ(StatusOf("a2"), 1);
    EXPECT_EQ(StatusOf("s"), 1);
    EXPECT_EQ(StatusOf("b1"), 0) << "another group";
    EXPECT_EQ(m_Tracker->GetHighest(0), 2);
    // Must come before the next draw, which empties the recording.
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
    // b1 belongs to another group and so adds no row to the four expected.
    Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), LevelOf("b1", "B", 0)});
    const float dpi = QuarnEngine::Screen::get_dpi();
    // A dpi of 0 or less falls back to a scale of 1. For example, 320 dpi gives a row of 40 and a
    // final y of 170; without a known dpi the row is 20 and y ends at 90.
    const float row = 20.0f * (dpi > 0.0f ? dpi / 160.0f : 1.0f);
    EXPECT_FLOAT_EQ(OstrevanDiagnostics::DebugGuiScale::get_RowHeight(), row);
    const DebugGuiLayout cursor = Draw(true);
    EXPECT_FLOAT_EQ(cursor.y, 10.0f + 4.0f * row) << "paging, bulk buttons and two entries";
    EXPECT_FLOAT_EQ(cursor.x, 5.0f);
    EXPECT_FLOAT_EQ(cursor.width, 800.0f);
    // Three paging calls and two bulk buttons come first, at indices 0 to 4.
    const QuarnEngine::GUIDrawCall& entryLabel = GUIRecording::Calls()[5];
    EXPECT_EQ(entryLabel.text, "01 a1");
    EXPECT_FLOAT_EQ(entryLabel.rect.m_XMin, 15.0f) << "indented by 10";
    // Equal to half of the 790 left after the indent.
    EXPECT_FLOAT_EQ(entryLabel.rect.m_Width, 395.0f);
}

TEST_F(LevelSelectionPanelTest, TheOverlaysGUIPassThroughTheGUIModulePagesAndCyclesTheStatus)
{
    Build({LevelOf("a1", "A", 0), LevelOf("b1", "B", 0)});
    // The module registry outlives a single test, so the module is registered only if nothing has
    // done so yet.
    if (!IsModuleLoaded_IMGUI())
    {
        RegisterModule_IMGUI();
        InitializeModules();
    }
    ASSERT_NE(GetGUIModule(), nullptr);
    Ref<PanelOverlay> overlay = Make("overlay")->AddComponent<PanelOverlay>();
    overlay->panel = Ref<OstrevanDiagnostics::IDebugPanel>(m_Selection.Get());
    ASSERT_NE(overlay->GetCachedPtr(), nullptr);
    // Through the GUI manager: a layout pass, then the repaint that draws and answers the click.
    const auto pass = [&](const char* click) {
        GUIRecording::Clear();
        // The click is queued before the repaint because the button is drawn, and answers it,
        // inside that call.
        GUIRecording::ClickOnce(click);
        GetGUIManager()->RepaintDisplay(0);
        GUIRecording::ClearInput();
    };
    pass(CatalogTexts::kPanelPrevious);
    EXPECT_EQ(m_Selection->debugGroupIndex, 1) << "back from the first group: the last";
    // Returns to group A, which the status clicks below rely on: a1 is its only entry, so each
    // status text can only be a1's.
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
    // No entries means no groups either, so there is no current group to page from.
    Build({});
    // Expanded, so the missing calls cannot be put down to a collapsed panel; even the paging and
    // bulk buttons stay away, and y keeps the 10 it was given.
    const DebugGuiLayout cursor = Draw(true);
    EXPECT_FLOAT_EQ(cursor.y, 10.0f);
    EXPECT_TRUE(GUIRecording::Calls().empty());
}
} // namespace LevelSelectionPanelTests
} // namespace GameTests
