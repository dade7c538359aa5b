// A touch script's mouse, key and pad lines reach the input manager only on a desktop (the device
// profile's switch): the pointer, wheel and mouse buttons, key codes, and, through the shell's game
// controller that the pad drives, the pad's joystick axes and buttons as the input manager's pad axes
// read them.
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptedInputDeliveryTests
{
// An input manager in its slot, the desktop switch as the test sets it, a script to deliver.
class ScriptedInputDeliveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = Object::Produce<InputManager>();
        m_Input->Reset();
        SetManagerInContext(kInputManagerSlot, m_Input);
        ResetInputState();
        StartInput(false);
    }
    // Undoes what a script or test may have changed outside the manager: controllers, touches,
    // queued GUI events and the device profile, whose desktop switch would otherwise stay on for
    // later tests.
    void TearDown() override
    {
        ResetSensorsAndControllers();
        StopInput();
        DestroySingleObject(m_Input);
        GetGUIEventManager().Clear();
        ResetInputState();
        ResetDeviceProfile();
    }
    void SetDesktop(bool desktop)
    {
        // Changes a copy and sets it back, so the profile's other fields keep their values.
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = desktop;
        SetDeviceProfile(profile);
    }
    // Plays a whole script and brings its effects as far as the input manager's axes. The desktop
    // switch must be set before the call, because the mouse and key deliveries check it as each
    // line arrives.
    void Play(const std::string& script)
    {
        TouchScriptPlayer player;
        ASSERT_TRUE(player.LoadText(script.data(), script.size(), "desk.touches"));
        TouchScriptDeliveries deliveries = GetScriptedInputDeliveries();
        EXPECT_EQ(deliveries.pad, nullptr) << "pads are the shell's controllers";
        AddScriptedSensorDeliveries(deliveries);
        // The time lies far beyond the scripts' lines, which are all at 0, so one call delivers
        // everything.
        player.DeliverUntil(1e9, deliveries);
        // Pad lines only change the shell's controller. This step carries its state to the
        // joystick rows, and UpdateAxes then computes the named axes from them, so the order
        // matters.
        UpdateGameControllers();
        m_Input->UpdateAxes(0.1f);
    }
    InputManager* m_Input = nullptr;
};

// The mouse line reads: time 0, position 30 40, buttons 0 to 2 as 1 0 1, wheel 2. Button 1 stays
// up, so the test can see that the buttons are not mixed up.
const char kDeskScript[] = "0 mouse 30 40 1 0 1 2\n"
                           "0 key 97 down\n"
                           "0 pad 0 leftx -0.5\n"
                           "0 pad 0 righttrigger 0.25\n"
                           "0 pad 0 button3 1\n";

TEST_F(ScriptedInputDeliveryTest, DesktopLinesReachTheMouseKeysAndPadAxesWhenTheSwitchIsOn)
{
    SetDesktop(true);
    EXPECT_TRUE(IsMousePresent());
    Play(kDeskScript);
    EXPECT_EQ(m_Input->GetMousePosition().x, 30.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 40.0f);
    EXPECT_EQ(m_Input->GetMouseScrollDelta().y, 2.0f);
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetMouseButton(1));
    EXPECT_TRUE(m_Input->GetMouseButton(2));
    EXPECT_TRUE(m_Input->GetKey(97));
    dynamic_array<core::string> names(kMemTempAlloc);
    CollectJoystickNames(names);
    ASSERT_FALSE(names.empty());
    EXPECT_STREQ(names[0].c_str(), "[extended,wireless] joystick 1 by Scripted") << "pad 0 is joystick 1";
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Left X"), -0.5f);
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Right Trigger"), -0.25f) << "read inverted";
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Button 3"), 1.0f);
    // A neighbour that the script never presses, to show that button 3 did not land one row off.
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Button 2"), 0.0f);
}

TEST_F(ScriptedInputDeliveryTest, OnlyTouchesReachTheEngineWhenTheSwitchIsOff)
{
    SetDesktop(false);
    EXPECT_FALSE(IsMousePresent());
    // The same script with one touch line added, which is the only line that may get through.
    Play(std::string(kDeskScript) + "0 1 0 5 5\n");
    EXPECT_EQ(m_Input->GetMousePosition().x, 0.0f);
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetKey(97));
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Left X"), 0.0f) << "no pad axes were added";
    dynamic_array<core::string> names(kMemTempAlloc);
    CollectJoystickNames(names);
    // The list may still hold entries; what counts is that none of them has a name.
    for (const core::string& name : names)
        EXPECT_STREQ(name.c_str(), "") << "no pad connected";
    // The delivered touch is only recorded so far; it counts once the frame's touches are built.
    ProcessTouchesForFrame();
    EXPECT_EQ(GetTouchCount(), 1u);
}
} // namespace ScriptedInputDeliveryTests
