// XR controllers as joysticks of the legacy input manager: the hand tables' axes with the combined
// trigger, the inverted second axis, generic axis and button usages, the any-joystick buttons, and
// the features that are not mapped, and the any-joystick row while the world is stopped.
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include "Modules/XR/Tests/XRTestInputSubsystem.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <gtest/gtest.h>

namespace XRInputManagerTests
{
// The first three constants are feature types, given with a feature's name; the last three are
// device roles, given as AddDevice's second argument. kButton and kGeneric are both 1 and all six
// are int32_t, so the compiler can't catch a mix-up of the two kinds.
constexpr int32_t kButton = 1;
constexpr int32_t kAxis1D = 3;
constexpr int32_t kAxis2D = 4;
constexpr int32_t kGeneric = 1;
constexpr int32_t kLeftHand = 2;
constexpr int32_t kRightHand = 3;

// Members are built top to bottom and destroyed bottom to top, so the input manager exists before
// the XR manager and outlives it. The joystick name registry is reached through a global function
// and isn't part of the fixture; each test here uses device names that no other test in the file
// uses.
struct LegacyJoystickFixture : testing::Test
{
    ScopedManager<InputManager> input{kInputManagerSlot};
    XRTestInputSubsystem subsystem;
    XRInputManager manager;

    // The joystick row of a device: its name's index plus one.
    static int32_t Row(const XRInputDevice& device)
    {
        // With false this only looks the name up: an unknown name gives -1, so Row gives 0, which
        // is the any-joystick row and not a device's own.
        return GetJoystickNameRegistry().GetOrAddIndex(device.m_Name.c_str(), false) + 1;
    }
    void Update() { manager.OnUpdate(XRInputUpdateType::Dynamic); }
};

TEST_F(LegacyJoystickFixture, HandTriggersSetTheirOwnAxesAndTheCombinedThirdAxisOfEveryJoystick)
{
    // Worked numbers: the left trigger at 0.5 lands on axis 8 and the right one at 0.25 on axis 9.
    // The combined axis 2 holds right minus left, 0.25 - 0.5 = -0.25, the same in both rows.
    XRInputDevice& left = subsystem.AddDevice("XR test left trigger", kLeftHand, {{"Trigger", kAxis1D}});
    XRInputDevice& right = subsystem.AddDevice("XR test right trigger", kRightHand, {{"Trigger", kAxis1D}});
    subsystem.Connect(left);
    subsystem.Connect(right);
    XRTestInputSubsystem::SetAxis(left, "Trigger", 0.5f);
    XRTestInputSubsystem::SetAxis(right, "Trigger", 0.25f);
    Update();
    // A row of 0 would make the reads below look at the any-joystick row, so the test stops here
    // if a name wasn't registered.
    ASSERT_GT(Row(left), 0);
    ASSERT_GT(Row(right), 0);
    EXPECT_EQ(input->GetJoystickPosition(Row(left), 8), 0.5f);
    EXPECT_EQ(input->GetJoystickPosition(Row(right), 9), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(Row(left), 2), -0.25f);
    EXPECT_EQ(input->GetJoystickPosition(Row(right), 2), -0.25f);
    // The right trigger's own axis stays out of the left controller's row; only the combined axis
    // is shared.
    EXPECT_EQ(input->GetJoystickPosition(Row(left), 9), 0.0f);
}

TEST_F(LegacyJoystickFixture, TheLeftSticksSecondAxisIsInvertedAndTheDPadsIsNot)
{
    // The stick takes axes 0 and 1 and the pad axes 5 and 6. Both get the same input, (0.3, 0.4),
    // so the sign on the second axis is the only difference: -0.4 for the stick, 0.4 for the pad.
    XRInputDevice& left = subsystem.AddDevice("XR test left sticks", kLeftHand,
                                              {{"Primary2DAxis", kAxis2D}, {"DPad", kAxis2D}});
    subsystem.Connect(left);
    XRTestInputSubsystem::SetAxis(left, "Primary2DAxis", 0.3f, 0.4f);
    XRTestInputSubsystem::SetAxis(left, "DPad", 0.3f, 0.4f);
    Update();
    const int32_t row = Row(left);
    EXPECT_EQ(input->GetJoystickPosition(row, 0), 0.3f);
    EXPECT_EQ(input->GetJoystickPosition(row, 1), -0.4f);
    EXPECT_EQ(input->GetJoystickPosition(row, 5), 0.3f);
    EXPECT_EQ(input->GetJoystickPosition(row, 6), 0.4f);
}

TEST_F(LegacyJoystickFixture, GenericAxesMapToTheAxisBeforeTheirNumberAndTheLastHasNoSecond)
{
    // A two-axis feature takes the axis before its number and the one after that: AxisId1 gives 0
    // and 1. AxisId28 gives 27, and as its second part has no axis left, it is stored as -1.
    XRInputDevice& device = subsystem.AddDevice("XR test generic axes", kGeneric,
                                                {{"AxisId1", kAxis2D}, {"AxisId28", kAxis2D}});
    subsystem.Connect(device);
    ASSERT_EQ(manager.GetDevices().size(), 1u);
    // This refers to the manager's own list, so it is good only while the device stays connected
    // and the list isn't changed.
    const dynamic_array<XRInputManager::Mapping>& mappings = manager.GetDevices()[0].m_Mappings;
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].m_First, 0);
    EXPECT_EQ(mappings[0].m_Second, 1);
    EXPECT_EQ(mappings[1].m_First, 27);
    EXPECT_EQ(mappings[1].m_Second, -1);
    // The 0.5 belongs to the second part, which has no axis, so only the 0.75 shows up. Axis 0
    // stays at zero because AxisId1 was never set.
    XRTestInputSubsystem::SetAxis(device, "AxisId28", 0.75f, 0.5f);
    Update();
    EXPECT_EQ(input->GetJoystickPosition(Row(device), 27), 0.75f);
    EXPECT_EQ(input->GetJoystickPosition(Row(device), 0), 0.0f);
}

TEST_F(LegacyJoystickFixture, AGenericButtonHoldsTheAnyJoystickKeyUntilNoDeviceReportsIt)
{
    XRInputDevice& a = subsystem.AddDevice("XR test buttons a", kGeneric, {{"ButtonId3", kButton}});
    // This device never reports button 3. It stays connected so that the manager still has an
    // entry after the other one leaves; with no entry an update returns at once and would not
    // release the key.
    XRInputDevice& b = subsystem.AddDevice("XR test buttons b", kGeneric, {{"ButtonId0", kButton}});
    subsystem.Connect(a);
    subsystem.Connect(b);
    // Joystick 0 stands for any joystick, and the button number counts from zero, as in the key's
    // name.
    const int32_t anyButton3 = GetJoystickButtonKey(0, 3);
    ASSERT_EQ(anyButton3, StringToKey("joystick button 3"));
    XRTestInputSubsystem::SetButton(a, "ButtonId3", true);
    Update();
    EXPECT_TRUE(input->GetKeyDown(anyButton3));
    EXPECT_TRUE(input->GetKey(GetJoystickButtonKey(Row(a), 3)));
    // Ends the frame, so that the next update shows whether a button that is still held counts as
    // a new press.
    input->InputEndFrame();
    Update();
    EXPECT_TRUE(input->GetKey(anyButton3));
    EXPECT_FALSE(input->GetKeyDown(anyButton3)); // pressed once, then held
    input->InputEndFrame();
    subsystem.Disconnect(a); // b alone: nobody reports button 3
    Update();
    EXPECT_FALSE(input->GetKey(anyButton3));
    EXPECT_TRUE(input->GetKeyUp(anyButton3));
}

TEST_F(LegacyJoystickFixture, MapsNothingOfTheWrongTypeOrOfAHandTableOnAnotherRole)
{
    // Two ways to miss the tables: the right usage for the hand but with a button's type, and hand
    // usages with the right types on a generic device. Neither device gets an entry.
    XRInputDevice& wrongType = subsystem.AddDevice("XR test wrong type", kLeftHand, {{"Trigger", kButton}});
    XRInputDevice& generic = subsystem.AddDevice("XR test generic hand usages", kGeneric,
                                                 {{"Trigger", kAxis1D}, {"PrimaryButton", kButton}});
    subsystem.Connect(wrongType);
    subsystem.Connect(generic);
    EXPECT_TRUE(manager.GetDevices().empty());
    // A lookup that doesn't add answers -1, so a device without mappings hasn't taken up a
    // joystick name either.
    EXPECT_EQ(GetJoystickNameRegistry().GetOrAddIndex("XR test wrong type", false), -1);
    Update(); // no entry: returns at once
}

TEST_F(LegacyJoystickFixture, ADisconnectedControllerLeavesItsJoystickNameDisconnected)
{
    XRInputDevice& device = subsystem.AddDevice("XR test leaving", kRightHand, {{"PrimaryButton", kButton}});
    subsystem.Connect(device);
    dynamic_array<core::string> names(kMemTempAlloc);
    GetJoystickNameRegistry().GetNames(names);
    // Row adds one to the index, so this takes it off again. The index is kept because the name's
    // slot stays in the list after the device leaves and only its text becomes empty.
    const int32_t index = Row(device) - 1;
    EXPECT_STREQ(names[index].c_str(), "XR test leaving");
    subsystem.Disconnect(device);
    GetJoystickNameRegistry().GetNames(names);
    EXPECT_TRUE(names[index].empty());
    EXPECT_TRUE(manager.GetDevices().empty());
}
TEST_F(LegacyJoystickFixture, TheAnyJoystickRowFollowsTheControllersOnlyWhileTheWorldIsStopped)
{
    // Playing, the input step recomputes the row each frame; stopped, no step runs and the update does.
    struct Case
    {
        bool playing;
        float anyTrigger; // row 0, the left trigger's axis 8
        float anyCombined; // row 0, the combined axis 2
    };
    // While playing, the update leaves row 0 alone, so both values stay zero. While stopped, it
    // fills the row: 0.5 from the left trigger, and 0.25 - 0.5 = -0.25 on the combined axis.
    const Case cases[] = {{true, 0.0f, 0.0f}, {false, 0.5f, -0.25f}};
    XRInputDevice& left = subsystem.AddDevice("XR test stopped left", kLeftHand, {{"Trigger", kAxis1D}});
    XRInputDevice& right = subsystem.AddDevice("XR test stopped right", kRightHand, {{"Trigger", kAxis1D}});
    subsystem.Connect(left);
    subsystem.Connect(right);
    XRTestInputSubsystem::SetAxis(left, "Trigger", 0.5f);
    XRTestInputSubsystem::SetAxis(right, "Trigger", 0.25f);
    // The playing state is global, so it is saved here and put back after the loop for the tests
    // that follow.
    const bool wasPlaying = IsPlaying();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "playing=" << c.playing);
        // Clears what the previous case left in the rows, so each case reads only what its own
        // update wrote.
        input->ResetInputAxes();
        SetIsPlaying(c.playing);
        Update();
        EXPECT_EQ(input->GetJoystickPosition(0, 8), c.anyTrigger);
        EXPECT_EQ(input->GetJoystickPosition(0, 2), c.anyCombined);
        EXPECT_EQ(input->GetJoystickPosition(Row(left), 8), 0.5f); // the device's own row either way
    }
    SetIsPlaying(wasPlaying);
}
} // namespace XRInputManagerTests
