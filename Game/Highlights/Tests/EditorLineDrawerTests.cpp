// The level editor's line drawer: lines listed once by reference, at most one rebuild a frame in the
// late update (none without a change), the line objects' positions at z 0 and colours as the engine's
// line renderers keep them, copies from the pool, the warm-up copy in a level made in the editor, and
// the container's visibility.
#include "Game/Highlights/EditorLine.h"
#include "Game/Highlights/EditorLineDrawer.h"
#include "Game/Highlights/Tests/LineDrawerScene.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"

#include <set>
#include <vector>

namespace GameTests
{
namespace EditorLineDrawerTests
{
using Brenvik::EditorLine;
using Brenvik::EditorLineDrawer;
using QuarnEngine::GameObject;

// Builds the level state and the drawer's scene, then reads results from the line renderers
// themselves, so the tests check what is drawn as well as what is listed.
class EditorLineDrawerTest : public SimulationSceneFixture
{
public:
    // The drawer initialised in a level made in the editor (own) or not.
    void MakeDrawer(bool own)
    {
        // The level state comes first, since whether a warm-up copy is made depends on it.
        MakeLevelState(0, false, own);
        m_Scene.Make([this](const char* name, Ref<GameObject> parent) { return Make(name, parent); });
        m_Drawer = m_Scene.drawer;
        m_Container = m_Scene.container;
        // The owner is activated after the scene is built and its parts are kept; the frames that
        // follow let initialisation finish before a test adds lines.
        m_Scene.owner->SetActive(true);
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // Gives a new object on each call, so two lines made from the same numbers are still different
    // lines to the drawer.
    static Ref<EditorLine> Line(float x0, float y0, float x1, float y1, QuarnEngine::Color color)
    {
        Ref<EditorLine> line = ScriptRuntime::New<EditorLine>();
        line->start = QuarnEngine::Vector2{x0, y0};
        line->end = QuarnEngine::Vector2{x1, y1};
        line->color = color;
        return line;
    }
    std::vector<::LineRenderer*> Drawn() { return m_Scene.Drawn(); }
    // The copies the line prefab's pool made.
    int32_t PoolSize()
    {
        // The count covers copies in use as well as idle ones: it is 1 with the warm-up copy idle
        // and 2 with two lines drawn.
        return Ostrevan::ObjectPoolController::GetPool(m_Drawer->linePrefab->GetComponent<Ostrevan::PoolableObject>())
            ->get_Count();
    }
    // A set, so that comparing two frames asks whether the same objects are in use and not in
    // which order.
    std::set<int32_t> DrawnIds()
    {
        std::set<int32_t> ids;
        for (::LineRenderer* line : Drawn())
            ids.insert(line->GetGameObject().GetInstanceID());
        return ids;
    }

    LineDrawerScene m_Scene;
    Ref<GameObject> m_Container;
    Ref<EditorLineDrawer> m_Drawer;
};

TEST_F(EditorLineDrawerTest, ALineAddedTwiceIsDrawnOnceWithItsEndsAtZeroAndItsColourAtBothEnds)
{
    MakeDrawer(true);
    const QuarnEngine::Color green{0.0f, 1.0f, 0.0f, 1.0f};
    const QuarnEngine::Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    Ref<EditorLine> first = Line(1.0f, 2.0f, 3.0f, 4.0f, green);
    Ref<EditorLine> second = Line(-1.0f, 0.5f, 6.0f, -2.0f, yellow);
    m_Drawer->Add(first);
    m_Drawer->Add(second);
    m_Drawer->Add(first);
    EXPECT_EQ(m_Drawer->get_Lines()->Count(), 2);
    RunFrame();
    const std::vector<::LineRenderer*> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    // One copy from the warm-up and one made for the second line give 2; an unused warm-up copy
    // would make it 3.
    EXPECT_EQ(PoolSize(), 2) << "the warm-up copy serves the first line";
    struct Expected
    {
        Vector3f start, end;
        ColorRGBAf color;
    };
    const Expected expected[] = {{Vector3f(1, 2, 0), Vector3f(3, 4, 0), ColorRGBAf(0, 1, 0, 1)},
                                 {Vector3f(-1, 0.5f, 0), Vector3f(6, -2, 0), ColorRGBAf(1, 0.92156863f, 0.015686275f, 1)}};
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "line " << i);
        EXPECT_EQ(drawn[i]->GetPositionsCount(), 2);
        EXPECT_EQ(drawn[i]->GetPosition(0), expected[i].start);
        EXPECT_EQ(drawn[i]->GetPosition(1), expected[i].end);
        // Colour and alpha have separate key counts in one array: red and green of the last colour
        // are read at the last colour key, alpha at the last alpha key. The first key serves both.
        const Gradient& gradient = drawn[i]->GetParameters().colorGradient;
        EXPECT_EQ(gradient.m_Keys[0], expected[i].color);
        EXPECT_EQ(gradient.m_Keys[gradient.m_NumColorKeys - 1].r, expected[i].color.r);
        EXPECT_EQ(gradient.m_Keys[gradient.m_NumColorKeys - 1].g, expected[i].color.g);
        EXPECT_EQ(gradient.m_Keys[gradient.m_NumAlphaKeys - 1].a, expected[i].color.a);
    }
}

TEST_F(EditorLineDrawerTest, ChangesRebuildOnceInTheNextFrameAndAFrameWithoutChangesKeepsTheLineObjects)
{
    MakeDrawer(true);
    Ref<EditorLine> moved = Line(0.0f, 0.0f, 1.0f, 0.0f, QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    Ref<EditorLine> other = Line(0.0f, 0.0f, 0.0f, 1.0f, QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    m_Drawer->Add(moved);
    m_Drawer->Add(other);
    RunFrame();
    const std::set<int32_t> before = DrawnIds();
    ASSERT_EQ(before.size(), 2u);
    // A mark written straight to the renderer, behind the drawer's back. A rebuild would write the
    // line's own start over it, so its survival shows that none took place.
    Drawn()[0]->SetPosition(0, Vector3f(9, 9, 9));
    RunFrame();
    EXPECT_EQ(Drawn()[0]->GetPosition(0), Vector3f(9, 9, 9)) << "no change, no rebuild";

    moved->end = QuarnEngine::Vector2{5.0f, 7.0f};
    // Taking the line out and adding it again announces the new end and also moves the line to the
    // back of the list, so the order becomes other, moved. Adding other again changes nothing, as
    // it is still listed.
    m_Drawer->Remove(moved);
    m_Drawer->Add(moved);
    m_Drawer->Add(other);
    EXPECT_EQ(Drawn()[0]->GetPosition(1), Vector3f(1, 0, 0)) << "nothing is drawn before the frame";
    RunFrame();
    EXPECT_FALSE(m_Drawer->dirty);
    const std::vector<::LineRenderer*> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u) << "one rebuild however many changes";
    EXPECT_EQ(drawn[0]->GetPosition(1), Vector3f(0, 1, 0)) << "the list's order after the changes";
    EXPECT_EQ(drawn[1]->GetPosition(1), Vector3f(5, 7, 0)) << "the changed line, redrawn";
    // Two copies were given back and two taken, so the same two objects must appear, whichever
    // line each one now serves.
    EXPECT_EQ(DrawnIds(), before) << "the rebuilt line objects came back from the pool";
}

TEST_F(EditorLineDrawerTest, RemovingALineThatIsNotListedLeavesTheDrawerClean)
{
    MakeDrawer(true);
    Ref<EditorLine> listed = Line(0.0f, 0.0f, 1.0f, 1.0f, QuarnEngine::Color{});
    m_Drawer->Add(listed);
    RunFrame();
    Drawn()[0]->SetPosition(0, Vector3f(9, 9, 9));
    // Three removals that find nothing: a new line with equal values, an empty range and a null
    // line. None may mark the drawer as changed.
    m_Drawer->Remove(Line(0.0f, 0.0f, 1.0f, 1.0f, QuarnEngine::Color{}));
    m_Drawer->RemoveRange(ScriptRuntime::New<Brenvik::EditorLineList>());
    m_Drawer->Remove(Ref<EditorLine>());
    EXPECT_FALSE(m_Drawer->dirty) << "an equal line is another line";
    RunFrame();
    EXPECT_EQ(Drawn()[0]->GetPosition(0), Vector3f(9, 9, 9)) << "not rebuilt";

    Ref<Brenvik::EditorLineList> range = ScriptRuntime::New<Brenvik::EditorLineList>();
    range->Add(listed);
    m_Drawer->RemoveRange(range);
    EXPECT_TRUE(m_Drawer->dirty);
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
    m_Drawer->AddRange(range);
    // The second call finds the line already listed, so a range follows the same rule as Add and
    // one line is drawn.
    m_Drawer->AddRange(range);
    RunFrame();
    EXPECT_EQ(Drawn().size(), 1u);
    m_Drawer->Clear();
    RunFrame();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(EditorLineDrawerTest, ALevelMadeInTheEditorWarmsThePoolWithOneCopyAndVisibilityIsTheContainersState)
{
    MakeDrawer(true);
    // No line has been added yet, so this one copy can only come from initialisation.
    EXPECT_EQ(PoolSize(), 1);
    EXPECT_TRUE(Drawn().empty()) << "the warm-up copy went back to the pool";
    EXPECT_TRUE(m_Drawer->get_Visible());
    m_Drawer->set_Visible(false);
    // Visibility is checked in both directions on the container itself, so the drawer cannot pass
    // by keeping a flag of its own.
    EXPECT_FALSE(m_Container->get_activeSelf());
    EXPECT_FALSE(m_Drawer->get_Visible());
    m_Drawer->set_Visible(true);
    EXPECT_TRUE(m_Container->get_activeSelf());
}

TEST_F(EditorLineDrawerTest, AnotherLevelMakesNoWarmUpCopy)
{
    MakeDrawer(false);
    // The same initialisation with own set to false leaves the pool empty, which ties the warm-up
    // to levels made in the editor.
    EXPECT_EQ(PoolSize(), 0);
}
} // namespace EditorLineDrawerTests
} // namespace GameTests
