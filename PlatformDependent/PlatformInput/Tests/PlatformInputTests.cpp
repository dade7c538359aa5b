// The platform input entry points: keys reach the input manager, the GUI queue and the typed text;
// controllers reach the joystick rows; touches become the simulated mouse once per frame; without
// an input manager everything is dropped safely.
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace PlatformInputTestsLocal
{
// Brings the object model up once, before the first test of the program, because the fixtures
// produce InputManager objects. The fatal assertion marks the run as failed if that stage does not
// start.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it; the pointer here only forces the
// registration.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// An input manager in its slot, an empty GUI queue and touch table.
class PlatformInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The queue and the touch table are shared by the whole process, so they are emptied both
        // here and in TearDown; event counts in the tests can then start from zero.
        m_Input = Object::Produce<InputManager>();
        SetManagerInContext(kInputManagerSlot, m_Input);
        GetGUIEventManager().Clear();
        ResetInputState();
    }
    void TearDown() override
    {
        // Destroys through the fixture's own pointer rather than the manager slot, which a test
        // may have set to null.
        DestroySingleObject(m_Input);
        GetGUIEventManager().Clear();
        ResetInputState();
    }
    InputManager* m_Input = nullptr;
};
} // namespace PlatformInputTestsLocal

using PlatformInputTestsLocal::PlatformInputTest;

TEST_F(PlatformInputTest, PassesKeysToTheManagerTheGUIAndTheTypedText)
{
    // Mixes both entry points on purpose: ReportKey leads to SetKeyState, so the press and the
    // release of 'a' must land in the same key state.
    ReportKey('a', true);
    SetKeyState(StringToKey("left shift"), true);
    SetKeyState('a', false);
    // InputEndFrame does not run between the press and the release, so both of the frame's edges
    // are set at once.
    EXPECT_TRUE(m_Input->GetKeyDown('a'));
    EXPECT_TRUE(m_Input->GetKeyUp('a'));
    // 304 is the code that the name "left shift" resolves to; it is still held because only 'a'
    // was released.
    EXPECT_TRUE(m_Input->GetKey(304));
    EXPECT_STREQ(m_Input->GetInputString().c_str(), "a") << "only presses of character keys type";

    GUIEventManager& queue = GetGUIEventManager();
    // Three calls give three events, in call order: 'a' down, 304 down, 'a' up.
    ASSERT_EQ(queue.GetEventCount(), 3u);
    EXPECT_EQ(queue.GetEventAt(0).type, InputEventType::KeyDown);
    EXPECT_EQ(queue.GetEventAt(0).keyCode, 'a');
    EXPECT_EQ(queue.GetEventAt(0).character, 'a');
    EXPECT_EQ(queue.GetEventAt(1).keyCode, 304);
    EXPECT_EQ(queue.GetEventAt(1).character, 0) << "no character for codes above 127";
    EXPECT_EQ(queue.GetEventAt(2).type, InputEventType::KeyUp);

    // One code below the key table and one beyond it. The count staying at 3 shows that they are
    // rejected before the GUI queue, not just by the key state.
    SetKeyState(-5, true);
    SetKeyState(670, true);
    EXPECT_EQ(queue.GetEventCount(), 3u) << "codes outside the table are dropped";
}

TEST_F(PlatformInputTest, SetsControllerAxesOfJoysticksCountedFromOne)
{
    // Walks the edges of the accepted ranges: joysticks 1 and 16 and axis 27 are stored, while
    // joysticks 0, 17 and -1 and axis 28 are not.
    SetJoystickPosition(1, 3, 0.5f);
    SetJoystickPosition(16, 27, -1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 3), 0.5f);
    EXPECT_EQ(m_Input->GetJoystickPosition(16, 27), -1.0f);
    for (int32_t joystick : {0, 17, -1})
    {
        SetJoystickPosition(joystick, 0, 0.25f);
        // A rejected number reads back as 0, not the 0.25 just written, so reading out of range is
        // harmless too.
        EXPECT_EQ(m_Input->GetJoystickPosition(joystick, 0), 0.0f) << joystick;
    }
    SetJoystickPosition(1, 28, 0.25f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 28), 0.0f);
}

TEST_F(PlatformInputTest, SimulatesTheMouseFromTheFramesTouches)
{
    // Recording alone does not move the mouse; ProcessTouchesForFrame builds the frame's touches
    // and then simulates the mouse from them.
    RecordTouch(7, TouchPhase::Began, TouchType::Direct, 30.0f, 60.0f, 1, 0.0);
    ProcessTouchesForFrame();
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    EXPECT_EQ(m_Input->GetMousePosition().x, 30.0f);
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch touch;
    // The argument is an index into the frame's touches, while 7 is the finger's identity: with
    // one touch, index 0 is valid and index 1 is already past the end.
    EXPECT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.fingerId, 7);
    EXPECT_FALSE(GetTouch(1, touch)) << "an index at the count copies nothing";

    // Ends the frame's button-down edge but keeps the held state, which is what lets the next
    // checks tell "held" from "just pressed".
    m_Input->InputEndFrame();
    ProcessTouchesForFrame(); // no change: the touch is stationary and still held
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.phase, TouchPhase::Stationary);
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetMouseButtonDown(0));

    // Does not empty the table at once: the live touch is first reported as cancelled for one
    // frame, which releases the simulated button, and the frame after that has no touches.
    ResetAllTouches();
    ProcessTouchesForFrame();
    ASSERT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.phase, TouchPhase::Canceled);
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    ProcessTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), 0u) << "a cancelled touch is reported once";
}

TEST_F(PlatformInputTest, DropsInputWhenNoInputManagerExists)
{
    // Only the slot is emptied. The manager object lives on, so the checks below can show that
    // nothing reached it.
    SetManagerInContext(kInputManagerSlot, nullptr);
    ReportKey('x', true);
    SetJoystickPosition(1, 0, 1.0f);
    RecordTouch(1, TouchPhase::Began, TouchType::Direct, 1.0f, 1.0f, 1, 0.0);
    ProcessTouchesForFrame();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
    EXPECT_FALSE(m_Input->GetKey('x'));
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), 0.0f);
    EXPECT_EQ(GetTouchCount(), 1u) << "the touch table itself still runs";
}

TEST_F(PlatformInputTest, LeavesKeysAndTouchesToTheGUIQueueAloneWhenTheOldInputManagerIsOff)
{
    StartInput(true);
    ReportKey(13, true);
    EXPECT_FALSE(m_Input->GetKey(13));
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u) << "no key event with the old input manager off";

    // Touches become GUI mouse events, measured from the top.
    SetTouchScreenGeometry(100.0f, 100.0f, 200.0f, 400.0f);
    // The screen is 100 by 100 points on 200 by 400 pixels, so x 10 becomes 10 * 200 / 100 = 20
    // and y 25 becomes 25 * 400 / 100 = 100. Measured from the bottom, y would have been 300.
    PlatformTouch touch;
    touch.identity = 9;
    touch.locationX = 10.0f;
    touch.locationY = 25.0f;
    QuarnTouchesBegan(&touch, 1, &touch, 1);
    // The touch's phase decides the event, not the callback it arrives through: a stationary touch
    // sent as moved queues nothing.
    touch.phase = TouchPhase::Stationary;
    QuarnTouchesMoved(&touch, 1, &touch, 1);
    ProcessTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), 0u) << "the table is not used";
    GUIEventManager& queue = GetGUIEventManager();
    ASSERT_EQ(queue.GetEventCount(), 1u) << "a stationary touch makes no event";
    EXPECT_EQ(queue.GetEventAt(0).type, InputEventType::MouseDown);
    EXPECT_EQ(queue.GetEventAt(0).clickCount, 1);
    EXPECT_EQ(queue.GetEventAt(0).mousePosition.x, 20.0f);
    EXPECT_EQ(queue.GetEventAt(0).mousePosition.y, 100.0f) << "25 points from the top of 100, on 400 pixels";
    // Switched back by hand, because TearDown restores neither this mode nor the screen geometry
    // and later tests would inherit them.
    StartInput(false);
    SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);

    ReportKey(13, true);
    EXPECT_STREQ(m_Input->GetInputString().c_str(), "\r") << "return types one character";
    ReportKey(300, true);
    EXPECT_EQ(queue.GetEventAt(queue.GetEventCount() - 1).character, 0) << "code 300 types nothing";
    EXPECT_FALSE(IsMousePresent());
}

namespace PlatformInputTestsLocal
{
// Globals, because the forwarding entries are plain function pointers and a lambda that captures
// cannot convert to one.
std::vector<std::pair<int32_t, bool>> g_ForwardedKeys;
std::vector<uint64_t> g_ForwardedTouches;
} // namespace PlatformInputTestsLocal

TEST_F(PlatformInputTest, ForwardsTouchesAndKeysToTheNewInputDevicesOnlyWhileTheyAreHooked)
{
    using namespace PlatformInputTestsLocal;
    g_ForwardedKeys.clear();
    g_ForwardedTouches.clear();
    NewInputForwarding forwarding;
    forwarding.touches = [](const PlatformTouch* touches, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            g_ForwardedTouches.push_back(touches[i].identity);
    };
    forwarding.key = [](int32_t keyCode, bool pressed) { g_ForwardedKeys.emplace_back(keyCode, pressed); };
    SetNewInputForwarding(forwarding);
    PlatformTouch touches[2];
    touches[0].identity = 4;
    touches[1].identity = 5;
    QuarnTouchesBegan(touches, 2, touches, 2);
    ReportKey('x', true);
    EXPECT_TRUE(m_Input->GetKey('x')) << "the input manager hears the key too";
    // The default record has null entries, which unhooks the devices. The release and the ended
    // touches that follow must therefore leave both lists as they were, and later tests do not
    // call these lambdas.
    SetNewInputForwarding(NewInputForwarding());
    QuarnTouchesEnded(touches, 2, touches, 2);
    ReportKey('x', false);
    EXPECT_EQ(g_ForwardedTouches, (std::vector<uint64_t>{4, 5}));
    EXPECT_EQ(g_ForwardedKeys, (std::vector<std::pair<int32_t, bool>>{{'x', true}}));
}
