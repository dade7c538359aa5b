// The fly camera on an 800 x 480 screen without a camera component: keyboard movement per frame state
// (opposite keys, boost, a right press outside the view), the drag's turn, and the pad's sticks through
// the dead zone with the cursor lock they set.
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Plugins/Input/FlyCamera.h"
#include "Libraries/Plugins/Tests/SteppedClockFixture.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::FlyCamera;
using QuarnEngine::CursorLockMode;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// The letters' key codes are their lower-case character codes, 119 being 'w'.
constexpr int32_t kW = 119, kS = 115, kD = 100, kShift = 304;
constexpr int32_t kRightMouse = 324;
} // namespace

// Holds one object with a fly camera on it and drives the camera's step methods directly, mostly
// with a step of one second, so that the distance moved equals the speed.
class FlyCameraTest : public SteppedClockFixture
{
protected:
    FlyCameraTest() : SteppedClockFixture({"Ostrevan.Plugins.dll"}) {}
    void SetUp() override
    {
        SteppedClockFixture::SetUp();
        m_Screen.emplace(800, 480);
        m_Object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("flyer"));
        m_Fly = m_Object->AddComponent<FlyCamera>();
    }
    // The cursor lock and the time scale are global, and the tests change them, so both return to
    // their defaults before the next test.
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Object);
        QuarnEngine::Cursor::set_lockState(CursorLockMode::None);
        m_Screen.reset();
        QuarnEngine::Time::set_timeScale(1.0f);
        SteppedClockFixture::TearDown();
    }
    // One mouse step of a second with these keys held (pressed this frame when not held before).
    void Frame(std::vector<int32_t> held, Vector3 mouse)
    {
        // Sets all five keys on each call, so a key missing from the list is released. A key
        // listed in two frames running is held in the second, not pressed again.
        for (const int32_t key : {kW, kS, kD, kShift, kRightMouse})
            m_Input->SetKeyState(key, std::find(held.begin(), held.end(), key) != held.end());
        m_Input->SetMousePosition(Vector2f(mouse.x, mouse.y));
        m_Fly->MouseStep(1.0f);
        // Ends the input frame after the step has read it. Done earlier, it would take away the
        // fresh press that starts a drag.
        m_Input->InputEndFrame();
    }
    Vector3 Position() { return m_Object->get_transform()->get_position(); }

    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    Ref<QuarnEngine::GameObject> m_Object;
    Ref<FlyCamera> m_Fly;
};

// The speed is 4 units a second, doubled by boost, so one frame of a second moves 4 or 8.
TEST_F(FlyCameraTest, KeysMoveInTheObjectsFrameUnlessARightPressOutsideTheViewIsHeld)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int32_t>> frames; // keys held per frame
        Vector3 mouse;
        Vector3 moved;
    };
    // The view is 800 wide, so x = 900 lies outside it and x = 400 is its middle.
    const Vector3 inside{400.0f, 240.0f, 0.0f};
    const Vector3 outside{900.0f, 240.0f, 0.0f};
    const std::vector<Case> cases = {
        {"forward", {{kW}}, inside, {0.0f, 0.0f, 4.0f}},
        {"forward and back cancel", {{kW, kS}}, inside, {0.0f, 0.0f, 0.0f}},
        {"right with boost", {{kD, kShift}}, inside, {8.0f, 0.0f, 0.0f}},
        {"pointer outside the view", {{kW}}, outside, {0.0f, 0.0f, 0.0f}},
        {"a right press outside, held, moved inside", {{kRightMouse}, {kRightMouse, kW}}, outside, {0.0f, 0.0f, 0.0f}},
        {"a right press inside drags and moves", {{kRightMouse, kW}}, inside, {0.0f, 0.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The object is kept from case to case, so its position and turn go back to zero; a turn
        // left by a drag would change which way forward is.
        m_Object->get_transform()->set_position(Vector3{});
        m_Object->get_transform()->set_localEulerAngles(Vector3{});
        // The case's pointer applies to the first frame alone and later frames are inside. That
        // shows that a right press begun outside goes on blocking movement after the pointer has
        // come back in.
        for (size_t i = 0; i < c.frames.size(); ++i)
            Frame(c.frames[i], i == 0 ? c.mouse : inside);
        const Vector3 moved = Position();
        EXPECT_NEAR(moved.x, c.moved.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.moved.y, 1e-4f);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-4f);
        // An empty frame releases every key between cases. Without it, the right press begun
        // outside would still be held in the next case, which needs a fresh press inside.
        Frame({}, inside);
    }
}

TEST_F(FlyCameraTest, APausedGameStillFliesByRealTime)
{
    // At a time scale of 0 the scaled frame time is 0 as well, so any movement below must come
    // from unscaled time.
    QuarnEngine::Time::set_timeScale(0.0f);
    m_Fly->Start();
    Step(0.5);
    m_Input->SetKeyState(kW, true);
    m_Input->SetMousePosition(Vector2f(400.0f, 240.0f));
    // Goes through Update instead of MouseStep, as Update is what works out the elapsed time: 4
    // units a second over 0.5 s gives 2.
    m_Fly->Update();
    EXPECT_NEAR(Position().z, 2.0f, 1e-3f) << "4 units a second for half a second";
}

TEST_F(FlyCameraTest, ADragAcrossAQuarterOfTheViewTurnsAQuarterTurn)
{
    // This frame starts the drag and fixes its first point. The next moves 200 of the view's 800
    // pixels, a quarter, for 90 degrees, so the whole width stands for a full turn.
    Frame({kRightMouse}, Vector3{400.0f, 240.0f, 0.0f});
    Frame({kRightMouse}, Vector3{600.0f, 240.0f, 0.0f});
    EXPECT_NEAR(m_Object->get_transform()->get_localEulerAngles().y, 90.0f, 1e-3f);
}

// The sticks have rates of their own: 5 units a second for the left one, 10 when boosted, and 126
// degrees a second for the right one, with or without boost. The up button moves by 4.
TEST_F(FlyCameraTest, SticksInsideTheDeadZoneNeitherMoveNorLockAndOthersDo)
{
    struct Case
    {
        const char* what;
        // A negative y on the left stick means forward: (0, -1) moves along +z.
        QuarnEngine::Vector2 left, right;
        int32_t upDown;
        bool boost;
        Vector3 moved;
        float yaw;
        // Whether the step should lock the cursor. Input that gets past the dead zone does, and so
        // does the up button with both sticks at rest.
        bool locks;
    };
    const std::vector<Case> cases = {
        {"left stick at 0.1", {0.1f, 0.0f}, {}, 0, false, {}, 0.0f, false},
        {"right stick at 0.1", {}, {0.1f, 0.0f}, 0, false, {}, 0.0f, false},
        {"left stick full right", {1.0f, 0.0f}, {}, 0, false, {5.0f, 0.0f, 0.0f}, 0.0f, true},
        {"left stick full up, boosted", {0.0f, -1.0f}, {}, 0, true, {0.0f, 0.0f, 10.0f}, 0.0f, true},
        {"up button", {}, {}, 1, false, {0.0f, 4.0f, 0.0f}, 0.0f, true},
        {"right stick full right, boost does not turn faster", {}, {1.0f, 0.0f}, 0, true, {}, 126.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Object->get_transform()->set_position(Vector3{});
        m_Object->get_transform()->set_localEulerAngles(Vector3{});
        // Unlocked before each case, since a lock left by the case before would hide a step that
        // fails to set it.
        QuarnEngine::Cursor::set_lockState(CursorLockMode::None);
        // One second, so the expected movement and yaw are the rates themselves.
        m_Fly->ControllerStep(c.left, c.right, c.upDown, c.boost, 1.0f);
        const Vector3 moved = Position();
        EXPECT_NEAR(moved.x, c.moved.x, 1e-4f);
        EXPECT_NEAR(moved.y, c.moved.y, 1e-4f);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-4f);
        EXPECT_NEAR(m_Object->get_transform()->get_localEulerAngles().y, c.yaw, 1e-3f);
        EXPECT_EQ(QuarnEngine::Cursor::get_lockState(), c.locks ? CursorLockMode::Locked : CursorLockMode::None);
    }
}
} // namespace PluginsTests
