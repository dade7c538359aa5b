// Script-side Input reading what the platform's entry points put into the touch table and the input
// manager: touches replayed by a touch script, keys, mouse buttons and the mouse simulated from the
// touches, and virtual axes, frame by frame.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "ScriptAPI/Core/Input.h"
#include "StandIns/UIKit/TouchScript.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace InputScriptTests
{
using QuarnEngine::Input;
using QuarnEngine::KeyCode;
using QuarnEngine::TouchPhase;
using ScriptAPIFixtures::RaisedBy;

constexpr float kFrameSeconds = 0.1f;

// The touch table on, a 320 x 480 point view shown on 640 x 960 pixels, and frames stepped by hand:
// the platform's touch processing, the input manager's axis step; the frame's end clears the presses.
class InputScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        StartInput(false);
        SetTouchScreenGeometry(320.0f, 480.0f, 640.0f, 960.0f);
    }
    void TearDown() override
    {
        StopInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
        ScriptAPIFixture::TearDown();
    }

    // Ends the previous frame, lets the host report its events (keys), then starts a frame: touches
    // delivered until the frame's time become the frame's touches.
    void BeginFrame(const std::function<void()>& hostEvents = {})
    {
        if (m_Ended)
            m_Input->InputEndFrame();
        if (hostEvents)
            hostEvents();
        m_Time += kFrameSeconds;
        m_Script.DeliverUntil(m_Time, GetScriptedInputDeliveries());
        ProcessTouchesForFrame();
        m_Input->UpdateAxes(kFrameSeconds);
        m_Ended = true;
    }

    TouchScriptPlayer m_Script;
    double m_Time = -kFrameSeconds;
    bool m_Ended = false;
};

struct SeenTouch
{
    int32_t fingerId;
    TouchPhase phase;
    float x, y;
    float dx, dy;
};

std::vector<SeenTouch> TouchesSeenByScript()
{
    std::vector<SeenTouch> seen;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Touch>> touches = Input::get_touches();
    EXPECT_EQ(touches->Length(), Input::get_touchCount());
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const QuarnEngine::Touch touch = Input::GetTouch(i);
        EXPECT_EQ(std::memcmp(&touch, &(*touches)[i], sizeof(touch)), 0); // both reads give the same value
        ::Touch native;
        EXPECT_TRUE(GetTouch(static_cast<uint32_t>(i), native));
        EXPECT_EQ(std::memcmp(&touch, &native, sizeof(touch)), 0); // all 68 bytes of the engine's touch
        seen.push_back({touch.get_fingerId(), touch.get_phase(), touch.get_position().x, touch.get_position().y,
                        touch.get_deltaPosition().x, touch.get_deltaPosition().y});
        EXPECT_EQ(touch.get_positionDelta().x, touch.get_deltaPosition().x);
        EXPECT_EQ(touch.get_timeDelta(), touch.get_deltaTime());
    }
    return seen;
}

std::string Describe(const std::vector<SeenTouch>& touches)
{
    std::string text;
    for (const SeenTouch& t : touches)
        text += "[" + std::to_string(t.fingerId) + " " + std::to_string(static_cast<int>(t.phase)) + " " +
                std::to_string(static_cast<int>(t.x)) + "," + std::to_string(static_cast<int>(t.y)) + " d" +
                std::to_string(static_cast<int>(t.dx)) + "," + std::to_string(static_cast<int>(t.dy)) + "]";
    return text;
}

TEST_F(InputScriptTest, TouchesFromATouchScriptReachScriptCodeWithTheirPhasesAndPositionsWhenFramesRun)
{
    // View points (origin top left) become pixels at twice the size with y from the bottom.
    const char script[] = "0.0 1 0 10 20\n"   // finger A down
                          "0.1 1 1 30 20\n"   // A moves 20 points right
                          "0.1 2 0 100 100\n" // finger B down
                          "0.2 1 3 30 20\n";  // A lifts; B stays
    ASSERT_TRUE(m_Script.LoadText(script, sizeof(script) - 1, "two-fingers.touches"));
    EXPECT_TRUE(TouchesSeenByScript().empty());
    EXPECT_EQ(Input::get_touches()->Length(), 0);

    struct Frame
    {
        const char* touches;
        bool buttonHeld;
        bool buttonDown;
        bool buttonUp;
    };
    const Frame frames[] = {
        {"[0 0 20,920 d0,0]", true, true, false},
        {"[0 1 60,920 d40,0][1 0 200,760 d0,0]", true, false, false},
        {"[0 3 60,920 d0,0][1 2 200,760 d0,0]", true, false, false},
        {"[1 2 200,760 d0,0]", true, false, false},
        {"[1 2 200,760 d0,0]", true, false, false},
    };
    int frameNumber = 0;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frameNumber++);
        BeginFrame();
        EXPECT_EQ(Describe(TouchesSeenByScript()), frame.touches);
        // The mouse follows the touches: button 0 is held while a finger is down.
        EXPECT_EQ(Input::GetMouseButton(0), frame.buttonHeld);
        EXPECT_EQ(Input::GetMouseButtonDown(0), frame.buttonDown);
        EXPECT_EQ(Input::GetMouseButtonUp(0), frame.buttonUp);
        const QuarnEngine::Vector3 mouse = Input::get_mousePosition();
        EXPECT_EQ(mouse.x, m_Input->GetMousePosition().x);
        EXPECT_EQ(mouse.y, m_Input->GetMousePosition().y);
        EXPECT_EQ(mouse.z, 0.0f);
    }
    EXPECT_EQ(Input::GetTouch(0).get_deltaTime(), 0.0f); // B never moved after it began
}

// A touch whose begin and end both arrive before one frame: scripts still see it begin first, end in
// the next frame, and it is gone in the one after; a new touch reports the full pressure of a device
// without force sensing.
TEST_F(InputScriptTest, ATouchBeganAndEndedBetweenFramesShowsBeganThenEndedThenIsGone)
{
    const char script[] = "0.01 1 0 10 20\n"
                          "0.02 1 3 10 20\n";
    ASSERT_TRUE(m_Script.LoadText(script, sizeof(script) - 1, "quick-tap.touches"));
    BeginFrame(); // time 0: before the touch began
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_touches()->Length(), 0);
    const char* const frames[] = {"[0 0 20,920 d0,0]", "[0 3 20,920 d0,0]", ""};
    for (const char* expected : frames)
    {
        SCOPED_TRACE(expected);
        BeginFrame();
        EXPECT_EQ(Describe(TouchesSeenByScript()), expected);
        if (expected == frames[0])
        {
            EXPECT_EQ(Input::GetTouch(0).m_Pressure, 1.0f);
            EXPECT_EQ(Input::GetTouch(0).m_MaximumPossiblePressure, 1.0f);
        }
    }
}

TEST_F(InputScriptTest, KeysAndVirtualAxesReadFromScriptFollowTheKeyEntryPointWhenFramesRun)
{
    struct Frame
    {
        std::function<void()> keys;
        bool held, down, up, anyKey;
        float horizontal, horizontalRaw;
        bool jump, jumpDown;
    };
    const Frame frames[] = {
        {[] { SetKeyState(static_cast<int32_t>(KeyCode::D), true); }, true, true, false, true, 0.3f, 1.0f, false, false},
        {[] { SetKeyState(static_cast<int32_t>(KeyCode::Space), true); }, true, false, false, true, 0.6f, 1.0f, true, true},
        {[] { SetKeyState(static_cast<int32_t>(KeyCode::D), false); }, false, false, true, true, 0.3f, 0.0f, true, false},
        {[] { SetKeyState(static_cast<int32_t>(KeyCode::Space), false); }, false, false, false, false, 0.0f, 0.0f, false, false},
    };
    const ScriptRuntime::Ref<System::String> horizontal = System::String::FromUtf8("Horizontal");
    const ScriptRuntime::Ref<System::String> jump = System::String::FromUtf8("Jump");
    int frameNumber = 0;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frameNumber++);
        BeginFrame(frame.keys);
        EXPECT_EQ(Input::GetKey(KeyCode::D), frame.held);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::D), frame.down);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::D), frame.up);
        EXPECT_EQ(Input::get_anyKey(), frame.anyKey);
        EXPECT_NEAR(Input::GetAxis(horizontal), frame.horizontal, 1e-5f);
        EXPECT_EQ(Input::GetAxisRaw(horizontal), frame.horizontalRaw);
        EXPECT_EQ(Input::GetButton(jump), frame.jump);
        EXPECT_EQ(Input::GetButtonDown(jump), frame.jumpDown);
        EXPECT_EQ(Input::GetButtonUp(jump), !frame.jump && frameNumber == 4);
    }
    // A name no axis has is no error.
    EXPECT_EQ(Input::GetAxis(System::String::FromUtf8("No such axis")), 0.0f);
    EXPECT_FALSE(Input::GetButton(System::String::FromUtf8("No such button")));
}

TEST_F(InputScriptTest, DeviceFactsAndStoredValuesReadBackFromScriptWhenSet)
{
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());
    EXPECT_TRUE(Input::get_multiTouchEnabled());
    SetMultiTouchEnabled(false);
    EXPECT_FALSE(Input::get_multiTouchEnabled());
    SetMultiTouchEnabled(true);

    EXPECT_EQ(Input::get_deviceOrientation(), 0); // no sensor: unknown
    SetDeviceOrientation(3);
    EXPECT_EQ(Input::get_deviceOrientation(), 3);
    SetDeviceOrientation(9); // not an orientation
    EXPECT_EQ(Input::get_deviceOrientation(), 0);

    Input::set_compositionCursorPos(QuarnEngine::Vector2{12.0f, 34.0f});
    EXPECT_EQ(Input::get_compositionCursorPos().x, 12.0f);
    EXPECT_EQ(Input::get_compositionCursorPos().y, 34.0f);
    Input::set_imeCompositionMode(QuarnEngine::IMECompositionMode::On);
    EXPECT_EQ(Input::get_imeCompositionMode(), QuarnEngine::IMECompositionMode::On);
    m_Input->SetCompositionString("kana");
    EXPECT_EQ(Input::get_compositionString()->ToUtf8(), "kana");

    m_Input->SetMouseScrollDelta(Vector2f(0.0f, -2.0f));
    EXPECT_EQ(Input::get_mouseScrollDelta().y, -2.0f);
    Input::set_simulateMouseWithTouches(false);
    EXPECT_FALSE(m_Input->GetSimulateMouseWithTouches());

    const int32_t pad = GetJoystickNameRegistry().GetJoystickIndex("Script Test Pad");
    ScriptRuntime::Ref<System::Array<System::String>> names = Input::GetJoystickNames();
    ASSERT_GT(names->Length(), pad);
    EXPECT_EQ((*names)[pad]->ToUtf8(), "Script Test Pad");
    GetJoystickNameRegistry().SetConnected("Script Test Pad", false);
    EXPECT_EQ((*Input::GetJoystickNames())[pad]->ToUtf8(), ""); // the slot stays, empty
}

TEST_F(InputScriptTest, BadCodesAndIndicesRaiseArgumentExceptionsWhenScriptAsks)
{
    const char script[] = "0.0 1 0 10 20\n";
    ASSERT_TRUE(m_Script.LoadText(script, sizeof(script) - 1, "one.touches"));
    BeginFrame();
    ASSERT_EQ(Input::get_touchCount(), 1);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"key 670", [] { Input::GetKey(static_cast<KeyCode>(670)); }, "Invalid KeyCode enum."},
        {"key -1", [] { Input::GetKeyDown(static_cast<KeyCode>(-1)); }, "Invalid KeyCode enum."},
        {"key up 1000", [] { Input::GetKeyUp(static_cast<KeyCode>(1000)); }, "Invalid KeyCode enum."},
        {"mouse button 7", [] { Input::GetMouseButton(7); }, "Invalid mouse button index."},
        {"mouse button -1", [] { Input::GetMouseButtonDown(-1); }, "Invalid mouse button index."},
        {"touch at the count", [] { Input::GetTouch(1); }, "Index out of bounds."},
        {"touch -1", [] { Input::GetTouch(-1); }, "Index out of bounds."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, c.message);
    }
    // Code 0 is no key: false, nothing raised; the last valid code and mouse button 6 are read.
    EXPECT_EQ(RaisedBy([] { EXPECT_FALSE(Input::GetKey(KeyCode::None)); }).className, "");
    EXPECT_EQ(RaisedBy([] { EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(669))); }).className, "");
    SetKeyState(static_cast<int32_t>(KeyCode::Mouse6), true);
    EXPECT_TRUE(Input::GetMouseButton(6));
    EXPECT_EQ(RaisedBy([] { Input::GetAxis(nullptr); }).className, "ArgumentNullException");
}
} // namespace InputScriptTests
