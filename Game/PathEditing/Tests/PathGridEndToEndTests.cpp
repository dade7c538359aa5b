// End to end: the path tool in a level scene with the game camera and the input-state layer; a
// one-finger touch script (through the input manager's mouse simulated from touches, where no active
// pointer input controller has turned the simulation off) and, with the desktop switch on, a mouse script
// paint the path from the edited object to its linked object.
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Game/PathEditing/Tests/PathGridFixture.h"
#include "Game/Tests/PointerSceneFixture.h"

#include "ScriptAPI/Core/Input.h"
#include <cmath>
#include <string>

namespace GameTests
{
using Brenvik::PathGridEditor;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
std::string Number(float value)
{
    return std::to_string(static_cast<int>(std::lround(value)));
}

class PathGridEndToEndTest : public CameraScene<PointerSceneFixture>
{
public:
    static constexpr float kScreenHeight = 720.0f;

    void Start(bool desktop)
    {
        UseScreen(1280, 720);
        Build(desktop);
        MakeCameraRig(-10.0f, 90.0f);
        Ref<Brenvik::LevelEditor> levelEditor = Make("Level Editor")->AddComponent<Brenvik::LevelEditor>();
        // Under the camera rig: the game camera is found among the tool's ancestors.
        m_Editor = PathGridFixture::MakeEditorIn(*this, m_Rig);
        RunFrames(3);
        m_States->ChangeState(Brenvik::LevelState::kStopped, true);
        levelEditor->set_Mode(Brenvik::EditorToolMode::Paths);
        RunFrames(2);
        ASSERT_TRUE(m_Editor->pointerProjector);

        // The edited object's anchor is cell (184, 104), its right connectors (186, 104) and (186, 105);
        // the linked object's cells are 190 .. 193 of rows 103 and 104.
        Ref<QuarnEngine::GameObject> edited = Make("edited");
        edited->get_transform()->set_position(Vector3{0.6f, 0.1f, 0.0f});
        Ref<QuarnEngine::GameObject> linked = Make("linked");
        linked->get_transform()->set_position(Vector3{6.2f, 0.2f, 0.0f});
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        m_Editor->editedObject = edited;
        m_Editor->firstLinked = linked;
        m_Editor->BuildFootprints();
    }
    // The screen point of a cell's centre; the mouse counts y from the bottom, touches from the top.
    Vector2 ScreenOf(int32_t column, int32_t row)
    {
        return m_GameCamera->WorldToScreen(PathGridEditor::CellCenter(QuarnEngine::Vector2Int{column, row}));
    }
    std::string TouchLine(double time, int phase, Vector2 at)
    {
        return std::to_string(time) + " 1 " + std::to_string(phase) + " " + Number(at.x) + " " +
               Number(kScreenHeight - at.y) + "\n";
    }
    static std::string MouseLine(double time, Vector2 at, bool held)
    {
        return std::to_string(time) + " mouse " + Number(at.x) + " " + Number(at.y) + (held ? " 1 0 0 0\n" : " 0 0 0 0\n");
    }
    std::string PaintedRow()
    {
        std::string row;
        for (int32_t column = 184; column <= 194; ++column)
            row += m_Editor->IsPaintedAt(column, 104) ? '#' : '.';
        return row;
    }

    void CheckJoined()
    {
        EXPECT_FALSE(m_Editor->get_IsDragging());
        EXPECT_EQ(PaintedRow(), "..#####....") << "from the edited object's connector to the linked object's first";
        EXPECT_EQ(m_Editor->CountMarkersOf(m_Editor->firstLinked, false), 0);
        EXPECT_EQ(m_Editor->CountMarkersOf(m_Editor->editedObject, false), 0);
        EXPECT_EQ(m_Editor->tiles->Count(), 5);
        EXPECT_EQ(m_Editor->openEnds->Count(), 0);
    }

    Ref<PathGridEditor> m_Editor;
};
} // namespace

TEST_F(PathGridEndToEndTest, AOneFingerTouchScriptPaintsThroughTheSimulatedMouse)
{
    Start(false);
    // The pointer input controller turns the mouse simulation off while it is the active receiver; in a
    // scene where it is not, the input manager's default (on) holds.
    m_Controller->get_gameObject()->SetActive(false);
    QuarnEngine::Input::set_simulateMouseWithTouches(true);
    const Vector2 from = ScreenOf(186, 104);
    const Vector2 to = ScreenOf(192, 104);
    const std::string script = TouchLine(0.00, 0, from) + TouchLine(0.04, 1, ScreenOf(189, 104)) +
                               TouchLine(0.08, 1, to) + TouchLine(0.16, 3, to);
    PointerSceneFixture::PlayFrames(*this, script.c_str(), 5);
    CheckJoined();
}

TEST_F(PathGridEndToEndTest, AMouseScriptPaintsWithTheDesktopSwitchOn)
{
    Start(true);
    const Vector2 from = ScreenOf(186, 104);
    const Vector2 to = ScreenOf(192, 104);
    const std::string script = MouseLine(0.00, from, false) + MouseLine(0.04, from, true) +
                               MouseLine(0.08, ScreenOf(189, 104), true) + MouseLine(0.12, to, true) +
                               MouseLine(0.20, to, false);
    PointerSceneFixture::PlayFrames(*this, script.c_str(), 5);
    CheckJoined();
}
} // namespace GameTests
