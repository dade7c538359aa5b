// The connection lines of the level editor, drawn through its line drawer: the green lines from the
// selected object's highlight element to each element it is connected with (gone for a selection without
// relations and when their owner is disabled), and the yellow preview line to the z = 0 point under the
// pointer while connecting (gone when the pointer's ray runs parallel to the plane).
#include "Game/EditorHandles/ConnectionPreviewLine.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Highlights/ConnectionTargetLines.h"
#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/Highlights/Tests/LineDrawerScene.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"

#include <ostream>
#include <vector>

namespace GameTests
{
namespace ConnectionLineTests
{
using QuarnEngine::GameObject;

// Adds a line drawer to the connection scene and reads back what it drew, so that the tests
// compare line ends and colours, not the components' inner state.
class ConnectionLineTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
        // The drawer scene makes its objects through this fixture's Make, and its owner is
        // switched on only once everything is made.
        m_Lines.Make([this](const char* name, Ref<GameObject> parent) { return Make(name, parent); });
        m_Lines.owner->SetActive(true);
        Settle();
    }
    // The ends of every drawn line, z included, and whether each is green at both ends.
    struct Drawn
    {
        Vector3f start, end;
        // True when both ends have the colour that DrawnLines was asked for, which need not be
        // green.
        bool coloured;
        // Ends within 1e-5 units: the pointer's point comes through the camera's matrices.
        bool operator==(const Drawn& other) const
        {
            return CompareApproximately(start, other.start, 1e-5f) && CompareApproximately(end, other.end, 1e-5f) &&
                   coloured == other.coloured;
        }
    };
    friend void PrintTo(const Drawn& line, std::ostream* out)
    {
        *out << "(" << line.start.x << ", " << line.start.y << ", " << line.start.z << ") to (" << line.end.x << ", "
             << line.end.y << ", " << line.end.z << ")" << (line.coloured ? "" : " in another colour");
    }
    // Each line's colour, the same at both ends, is expected.
    std::vector<Drawn> DrawnLines(const ColorRGBAf& expected = ColorRGBAf(0, 1, 0, 1)) const
    {
        std::vector<Drawn> out;
        for (::LineRenderer* line : m_Lines.Drawn())
        {
            const Gradient& gradient = line->GetParameters().colorGradient;
            // The last key in use is at m_NumColorKeys - 1; m_Keys may hold further entries that
            // do not count.
            const ColorRGBAf& last = gradient.m_Keys[gradient.m_NumColorKeys - 1];
            // The first key is compared as a whole, the last by red, green and blue only.
            out.push_back({line->GetPosition(0), line->GetPosition(1),
                           gradient.m_Keys[0] == expected && last.r == expected.r && last.g == expected.g &&
                               last.b == expected.b});
        }
        return out;
    }

    LineDrawerScene m_Lines;
};

// Walks one component through several selections in turn, so a line left over from an earlier case
// would show up in the next comparison.
TEST_F(ConnectionLineTest, TheSelectedElementsRelationsAreDrawnGreenAndASelectionWithoutNoneLeavesNoLines)
{
    Ref<Brenvik::PairHighlight> a = MakePortal(0, 1.0f);
    Ref<Brenvik::PairHighlight> partner = MakePortal(0, 4.0f);
    Ref<Brenvik::SwitchHighlight> lonely = MakeSwitch();
    Ref<Brenvik::SwitchHighlight> driving = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> first = MakeTarget();
    Ref<Brenvik::SwitchTargetHighlight> second = MakeTarget(false);
    // The z of 5 is deliberate: the expected line ends at (2, 3, 0), which shows that the lines
    // are flattened onto the plane.
    first->get_Owner()->get_transform()->set_position(QuarnEngine::Vector3{2.0f, 3.0f, 5.0f});
    second->get_Owner()->get_transform()->set_position(QuarnEngine::Vector3{-2.0f, 1.0f, 0.0f});
    driving->get_Owner()->get_transform()->set_position(QuarnEngine::Vector3{0.0f, -1.0f, 0.0f});
    // Each target sets a different one of the two flags, so the switch case passes only if on- and
    // off-listeners are both drawn.
    first->linked->Subscribe(ChannelOf(driving), true, false);
    second->linked->Subscribe(ChannelOf(driving), false, true);

    Ref<GameObject> ui = Make("Connection UI");
    // Kept inactive while its components are added, so that the selection is already there when
    // the lines component wakes.
    ui->SetActive(false);
    Ref<FixedHandle> selection = ui->AddComponent<FixedHandle>();
    Ref<Brenvik::ConnectionTargetLines> lines = ui->AddComponent<Brenvik::ConnectionTargetLines>();
    ui->SetActive(true);
    Settle();
    struct Case
    {
        const char* what;
        Ref<Brenvik::LevelEditorObject> selected;
        std::vector<Drawn> drawn;
    };
    // The order inside a case matters, since the vectors are compared element by element: the
    // on-listener's line comes before the off-listener's.
    const Case cases[] = {
        {"a portal: its partner", a->get_Owner(), {{Vector3f(1, 0, 0), Vector3f(4, 0, 0), true}}},
        {"a switch without listeners", lonely->get_Owner(), {}},
        {"a switch: both lists' targets, at z 0",
         driving->get_Owner(),
         {{Vector3f(0, -1, 0), Vector3f(2, 3, 0), true}, {Vector3f(0, -1, 0), Vector3f(-2, 1, 0), true}}},
        {"the partner portal", partner->get_Owner(), {{Vector3f(4, 0, 0), Vector3f(1, 0, 0), true}}},
        {"nothing selected", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        selection->owner = c.selected;
        // The test asks for the refresh itself after changing the owner, then runs a frame before
        // reading the lines.
        lines->OnRefresh();
        RunFrame();
        EXPECT_EQ(DrawnLines(), c.drawn);
    }
    // Two is the largest number any case needs. The last case draws nothing, yet both lines are
    // still held for later use.
    EXPECT_EQ(lines->lines->Count(), 2) << "kept and reused";

    // Selects the switch again so that two lines are visibly drawn before the object is disabled;
    // otherwise the empty result would prove nothing.
    selection->owner = driving->get_Owner();
    lines->OnRefresh();
    RunFrame();
    ASSERT_EQ(DrawnLines().size(), 2u);
    ui->SetActive(false);
    RunFrame();
    EXPECT_TRUE(DrawnLines().empty()) << "disabling takes the lines back";
}
// Adds a camera, a connection tool and the preview line. The camera is set up so that pointer
// pixels turn into round world coordinates.
class ConnectionPreviewLineTest : public ConnectionLineTest
{
public:
    void SetUp() override
    {
        ConnectionLineTest::SetUp();
        // An orthographic eye 10 units in front of the plane, 80 pixels a unit, (400, 400) on the origin.
        m_PreviousScreen = SetCameraScreenSizeSource([] { return Vector2f(800.0f, 800.0f); });
        m_Eye = Make("eye");
        Ref<QuarnEngine::Camera> camera = m_Eye->AddComponent<QuarnEngine::Camera>();
        m_Eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
        camera->set_orthographic(true);
        // This is half the visible height: 10 units over 800 pixels give 80 pixels a unit, and the
        // aspect of 1 gives the same across.
        camera->set_orthographicSize(5.0f);
        camera->set_aspect(1.0f);
        Ref<GameObject> holder = Make(Brenvik::ConnectionTool::kSourceHolderName);
        holder->AddComponent<Brenvik::HighlightElementHolder>();
        m_Tool = Make("Connection Tool", holder)->AddComponent<Brenvik::ConnectionTool>();
        m_Ui = Make("Connection UI");
        m_Ui->SetActive(false);
        m_Selection = m_Ui->AddComponent<FixedHandle>();
        m_Ui->AddComponent<OstrevanAudio::CameraProjectionController>()->targetCamera = camera;
        m_Preview = m_Ui->AddComponent<Brenvik::ConnectionPreviewLine>();
        // Switched on only now, when the camera, the tool and the selection component all exist
        // for the preview line to find.
        m_Ui->SetActive(true);
        Settle();
    }
    void TearDown() override
    {
        // The screen size source is global, so the earlier one must be put back or later tests
        // would see an 800 by 800 screen.
        SetCameraScreenSizeSource(m_PreviousScreen);
        m_Tool = nullptr;
        m_Preview = nullptr;
        ConnectionLineTest::TearDown();
    }
    void MovePointer(float x, float y)
    {
        // Raises the tool's event directly. pointerMoved is null until something subscribes, so
        // the preview line must be listening before this is called.
        m_Tool->pointerMoved->Invoke(QuarnEngine::Vector2{x, y});
        RunFrame();
    }

    CameraScreenSizeSource m_PreviousScreen{};
    Ref<GameObject> m_Eye;
    Ref<GameObject> m_Ui;
    Ref<FixedHandle> m_Selection;
    Ref<Brenvik::ConnectionTool> m_Tool;
    Ref<Brenvik::ConnectionPreviewLine> m_Preview;
};

// Follows one preview line through moves, a refresh, a parallel ray and disabling; the portal at
// (1, 0, 0) is the fixed start throughout.
TEST_F(ConnectionPreviewLineTest, TheYellowLineFollowsThePointerAndLeavesWhenItsRayRunsParallelToThePlane)
{
    const ColorRGBAf yellow(1, 0.92156863f, 0.015686275f, 1);
    Ref<Brenvik::PairHighlight> portal = MakePortal(0, 1.0f);
    m_Selection->owner = portal->get_Owner();
    EXPECT_TRUE(DrawnLines(yellow).empty()) << "no line before the pointer moves";
    // Has to be an assertion that stops the test: MovePointer calls through pointerMoved without a
    // check.
    ASSERT_TRUE(m_Tool->pointerMoved) << "subscribed to the tool";

    // 80 pixels right of and above the centre at (400, 400) is one unit each way, so the line ends
    // at (1, 1, 0).
    MovePointer(480.0f, 480.0f);
    EXPECT_EQ(DrawnLines(yellow), (std::vector<Drawn>{{Vector3f(1, 0, 0), Vector3f(1, 1, 0), true}}));
    // 160 pixels right and 80 below the centre give (2, -1, 0).
    MovePointer(560.0f, 320.0f);
    EXPECT_EQ(DrawnLines(yellow), (std::vector<Drawn>{{Vector3f(1, 0, 0), Vector3f(2, -1, 0), true}}))
        << "the same line, moved and drawn again";
    // Still one line in the drawer after two moves, so the second move did not add another.
    EXPECT_EQ(m_Lines.drawer->get_Lines()->Count(), 1);

    // Sets the position on the tool and refreshes by hand instead of raising the event. The centre
    // pixel maps to the origin.
    m_Tool->set_PointerPosition(QuarnEngine::Vector2{400.0f, 400.0f});
    m_Preview->OnRefresh();
    RunFrame();
    EXPECT_EQ(DrawnLines(yellow), (std::vector<Drawn>{{Vector3f(1, 0, 0), Vector3f(0, 0, 0), true}}))
        << "a refresh reads the tool's pointer";

    // A quarter turn about y makes the eye look along x, so its rays keep a constant z and cannot
    // reach the plane.
    m_Eye->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    MovePointer(480.0f, 480.0f);
    EXPECT_TRUE(DrawnLines(yellow).empty()) << "a ray along x never meets z = 0";
    // Turning the eye back brings the line back, which shows that a parallel ray hides it only for
    // as long as it lasts.
    m_Eye->get_transform()->set_rotation(QuarnEngine::Quaternion::get_identity());
    MovePointer(480.0f, 480.0f);
    ASSERT_EQ(DrawnLines(yellow).size(), 1u);
    m_Ui->SetActive(false);
    RunFrame();
    EXPECT_TRUE(DrawnLines(yellow).empty()) << "disabling takes the line back";
}
} // namespace ConnectionLineTests
} // namespace GameTests
