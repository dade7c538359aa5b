// The sensors and game controllers through the motion and controller stand-ins into the engine: the
// readings turned to the view's content orientation, the accelerometer's start by the player
// settings' frequency and its events (the 121st of a frame dropped but current), the gyroscope values
// zero without samples; the controllers' axes and buttons by their numbers, the any-joystick keys,
// pause for one frame, a basic controller's untouched axes, motion over the X button's axis, the
// gravity-derived attitude, the controllers' names, and a touch script's sensor and controller lines. Each test runs in a child process of its own,
// over the object model that its input manager needs.
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/MotionInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "StandIns/CoreMotion/CMMotionManager.h"
#include "StandIns/GameController/GCController.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace SensorsAndControllersTests
{
int32_t g_Orientation = 1;
// SetUp installs this as the content orientation query. It looks at the global on each call, so a
// test changes the answer by assigning g_Orientation and need not install anything again.
int32_t TestOrientation()
{
    return g_Orientation;
}

// The checks' scene: an input manager in its slot, no sensors, no controllers, the orientation the
// check sets.
class SensorsScene
{
public:
    virtual ~SensorsScene() = default;
    virtual void Run() = 0;
    // Expects a started object model, which RunInChild sees to, since both managers are produced
    // as objects. The resets and clears give Run empty input, sensor and event state to start
    // from.
    void SetUp()
    {
        BuildKeyNameMap();
        m_Input = Object::Produce<InputManager>();
        m_Input->Reset();
        // With the object in its context slot, engine code that looks up the input manager works
        // on the same one whose keys and axes the checks read through m_Input.
        SetManagerInContext(kInputManagerSlot, m_Input);
        m_Settings = Object::Produce<PlayerSettings>();
        m_Settings->Reset();
        SetManagerInContext(kPlayerSettingsSlot, m_Settings);
        ResetInputState();
        StartInput(false);
        ResetSensorsAndControllers();
        ResetMotionSensors();
        ClearAccelerationEvents();
        SetContentOrientationQuery(&TestOrientation);
        // Orientation 1 leaves a reading unturned: a sample with x 1 and y 0 comes back as x 1, y
        // 0. Tests that set no orientation can therefore compare with the values they reported.
        g_Orientation = 1;
    }
    // Runs even when an ASSERT in Run fails, because such a failure returns from Run alone. It
    // therefore copes with whatever point a test stopped at, such as controllers still connected
    // or sensors still running.
    void TearDown()
    {
        GCController::DisconnectAll();
        // The missing-framework test turns this off, so it is put back before the sensors and
        // controllers are reset.
        SetGameControllerFrameworkPresent(true);
        StopSensors();
        ResetSensorsAndControllers();
        ResetMotionSensors();
        ClearAccelerationEvents();
        SetGyroAvailabilityQuery(nullptr);
        StopInput();
        DestroySingleObject(m_Input);
        // The slot is emptied before the settings are destroyed, so that the context does not hold
        // a pointer to a dead object.
        SetManagerInContext(kPlayerSettingsSlot, nullptr);
        DestroySingleObject(m_Settings);
        GetGUIEventManager().Clear();
        ResetInputState();
    }
    // One frame of the controllers, after the previous frame's presses and releases are cleared.
    void Frame()
    {
        m_Input->InputEndFrame();
        UpdateGameControllers();
    }
    static int32_t Key(const std::string& name) { return StringToKey(name.c_str()); }
    bool Down(const std::string& name) const { return m_Input->GetKey(Key(name)); }
    // Joysticks are numbered from 1 in the order their controllers connected: Axis(2, 0) is axis 0
    // of the second controller. Buttons share these numbers, so the value of button 14 is read as
    // axis 14.
    float Axis(int32_t joystick, int32_t axis) const { return m_Input->GetJoystickPosition(joystick, axis); }

    // The scene owns this object and the settings below: SetUp produces them and TearDown destroys
    // them. TearDown leaves both pointers set, so they must not be used after it.
    InputManager* m_Input = nullptr;
    PlayerSettings* m_Settings = nullptr;
};

// Child process: the object model started, the checks run in their scene; the status says whether
// any failed (their messages on the child's output).
template <class Checks> [[noreturn]] void RunInChild()
{
    // Status 2 tells a failed start from status 1, a failed check. The parent accepts 0 alone, so
    // either one fails the test.
    if (!RunStartup(StartupStage::ObjectModel))
        _exit(2);
    // A death test's child shows none of its failures: they are gathered and printed on its errors.
    testing::TestPartResultArray failures;
    {
        // The reporter takes in failures from any thread while this block lasts. The block also
        // ends the life of the scene before RunCleanup shuts the object model down beneath it.
        testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                                           &failures);
        Checks checks;
        checks.SetUp();
        checks.Run();
        checks.TearDown();
    }
    RunCleanup(StartupStage::ObjectModel);
    for (int i = 0; i < failures.size(); ++i)
    {
        const testing::TestPartResult& result = failures.GetTestPartResult(i);
        fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?", result.line_number(),
                result.message());
    }
    // The count is reduced to 0 or 1 because a parent sees just the low eight bits of an exit
    // status: 256 failures passed on as they are would read as 0. _exit also skips static
    // destructors and exit handlers, and the messages are out by then, since stderr is not
    // buffered.
    _exit(failures.size() != 0 ? 1 : 0);
}

// Declares the scene struct and its TEST, then ends in the head of Run, so the braces after the
// macro become the body of Run and can use the scene's members directly.
#define SENSORS_TEST(name)                                                                                             \
    struct name##Checks final : SensorsScene                                                                           \
    {                                                                                                                  \
        void Run() override;                                                                                           \
    };                                                                                                                 \
    TEST(Sensors, name)                                                                                                \
    {                                                                                                                  \
        EXPECT_EXIT(RunInChild<name##Checks>(), testing::ExitedWithCode(0), "");                                       \
    }                                                                                                                  \
    void name##Checks::Run()

SENSORS_TEST(ReadingsTurnWithTheContentOrientation)
{
    struct Case
    {
        int32_t orientation;
        float x, y;
    };
    // The sample's (x, y) is (1, 0). Orientation 3 turns it a quarter counterclockwise to (0, 1),
    // 4 a quarter the other way to (0, -1), and 2 half round to (-1, 0). Orientation 0 gives the
    // same result as 1, no turn.
    const Case cases[] = {{3, 0.0f, 1.0f}, {4, 0.0f, -1.0f}, {2, -1.0f, 0.0f}, {1, 1.0f, 0.0f}, {0, 1.0f, 0.0f}};
    StartSensors();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        g_Orientation = c.orientation;
        // Without this, index 0 would still hold the first case's event and the later cases would
        // be compared with it.
        ClearAccelerationEvents();
        ReportAccelerometerSample({{1.0, 0.0, 0.5}, 2.0});
        ReadAccelerometer();
        AccelerationEvent event;
        ASSERT_TRUE(GetAccelerationEvent(0, event));
        EXPECT_EQ(event.x, c.x);
        EXPECT_EQ(event.y, c.y);
        EXPECT_EQ(event.z, 0.5f) << "z never turns";
    }
    // An attitude turned half round z by the upside-down portrait.
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The order is x, y, z, w, so the start value is no rotation. A half turn about z has the half
    // angle 90 degrees, which gives z = sin 90 = 1 and w = cos 90 = 0.
    RotateAttitudeForOrientation(2, attitude);
    EXPECT_EQ(attitude[2], 1.0f);
    EXPECT_EQ(attitude[3], 0.0f);
}

SENSORS_TEST(TheAccelerometerStartsAtThePlayerSettingsFrequencyAndCapsTheFramesEvents)
{
    GetPlayerSettings().accelerometerFrequency = 0;
    StartSensors();
    ReportAccelerometerSample({{0.0, -1.0, 0.0}, 1.0});
    ReadAccelerometer();
    EXPECT_EQ(GetAccelerationEventCount(), 0u) << "a frequency of 0 never starts the accelerometer";
    StopSensors();

    // The sensors are stopped before the frequency changes and started after it, so that this
    // start is made with 60.
    GetPlayerSettings().accelerometerFrequency = 60;
    StartSensors();
    // The bound is inclusive, so with a limit of 120 this reports 121 samples, i from 0 to 120.
    // Each is read at once to become an event of its own. As x carries i, the last sample is known
    // by x = 120 even though its event finds no room.
    for (uint32_t i = 0; i <= MaxQueuedAccelerationEvents(); ++i)
    {
        ReportAccelerometerSample({{static_cast<double>(i), 0.0, -1.0}, 1.0 + i / 60.0});
        ReadAccelerometer();
    }
    EXPECT_EQ(GetAccelerationEventCount(), 120u) << "the 121st event is dropped";
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetCurrentAcceleration(x, y, z);
    EXPECT_EQ(x, 120.0f) << "but current";
}

SENSORS_TEST(TheGyroscopeStartsOnlyWhenEnabledAndReportsZerosWithoutSamples)
{
    StartSensors();
    EXPECT_TRUE(IsGyroAvailable()) << "the engine's query answers through the sensors";
    CMDeviceMotion turned;
    // A half turn about z. Had this sample been taken in, z would read 1 and w 0, so the resting
    // values expected below show that it was left out.
    turned.attitude = {0.0, 0.0, 1.0, 0.0};
    ReportDeviceMotionSample(turned);
    ReadGyroscope();
    float attitude[4];
    GetAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
    EXPECT_EQ(attitude[2], 0.0f) << "device motion not started while the gyroscope is off: the attitude at rest";
    EXPECT_EQ(attitude[3], 1.0f);
    StopSensors();

    // Enabled before StartSensors, because device motion is started there and the first half of
    // the test shows that a start with the gyroscope off leaves it out.
    SetGyroEnabled(true);
    g_Orientation = 3;
    StartSensors();
    CMDeviceMotion motion;
    motion.gravity = {1.0, 0.0, -0.5};
    ReportDeviceMotionSample(motion);
    ReadGyroscope();
    GetAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
    // The half angle here is 135 degrees, with sine 0.7071 and cosine -0.7071, so this is a turn
    // of 270 degrees about z. Negating all four numbers would describe the same rotation, but
    // these checks fix the sign as well.
    EXPECT_FLOAT_EQ(attitude[2], 0.70710677f) << "turned by the landscape orientation";
    EXPECT_FLOAT_EQ(attitude[3], -0.70710677f);
    // The sensors are still running here, so the check below needs availability to be asked afresh
    // and not remembered from the start.
    SetMotionSensorsPresent({true, false, false});
    EXPECT_FALSE(IsGyroAvailable());
}

SENSORS_TEST(PauseIsDownForOneFrameAndTwoPressesBetweenFramesCancel)
{
    GCController& pad = GCController::Connect(GCProfileKind::Extended, "Pad Maker");
    // Gives the new controller a frame of its own before pause is pressed.
    Frame();
    pad.PressPause();
    Frame();
    EXPECT_TRUE(Down("joystick 1 button 0"));
    EXPECT_TRUE(Down("joystick button 0"));
    Frame();
    EXPECT_FALSE(Down("joystick 1 button 0")) << "one frame only";
    EXPECT_FALSE(Down("joystick button 0"));
    // Presses between two frames act as a toggle: the first turns pause on, the second turns it
    // off again, and Frame finds it off.
    pad.PressPause();
    pad.PressPause();
    Frame();
    EXPECT_FALSE(Down("joystick 1 button 0")) << "two presses cancel";
}

SENSORS_TEST(ButtonsOfEveryControllerAndTheAnyJoystickKey)
{
    GCController& first = GCController::Connect(GCProfileKind::Extended, "One");
    // The reference to the first controller is used again after this call, so connecting another
    // must not move those already connected.
    GCController& second = GCController::Connect(GCProfileKind::Basic, "Two");
    first.gamepad()->buttonA.Set(1.0f);
    second.gamepad()->buttonA.Set(1.0f);
    Frame();
    EXPECT_TRUE(Down("joystick 1 button 14"));
    EXPECT_TRUE(Down("joystick 2 button 14"));
    EXPECT_TRUE(Down("joystick button 14"));
    EXPECT_EQ(Axis(1, 14), 1.0f) << "the button's value on its axis";
    first.gamepad()->buttonA.Set(0.0f);
    // Empties the queue so that the count below covers the next frame alone. In that frame the
    // second controller's key and the any-joystick key stay held and add no event.
    GetGUIEventManager().Clear();
    Frame();
    EXPECT_TRUE(Down("joystick button 14")) << "the second still holds it";
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1u) << "one key event: the first controller's release";
    second.gamepad()->buttonA.Set(0.0f);
    Frame();
    EXPECT_FALSE(Down("joystick 1 button 14"));
    EXPECT_FALSE(Down("joystick 2 button 14"));
    EXPECT_FALSE(Down("joystick button 14"));
}

SENSORS_TEST(AxesByProfileAndMotionOverTheXButtonsAxis)
{
    GCController& basic = GCController::Connect(GCProfileKind::Basic, "Basic");
    GCController& extended = GCController::Connect(GCProfileKind::Extended, "Extended", true, true);
    // Seeds the axes with a value that is neither 0 nor set by any element here. If a basic
    // controller wrote its missing sticks or triggers as zeros, 0.75 would be lost and the check
    // would show it.
    for (const int32_t axis : {2, 3, 10, 11})
        m_Input->SetJoystickPosition(1, axis, 0.75f);
    basic.gamepad()->dpad.Set(-1.0f, 1.0f);
    extended.extendedGamepad()->leftThumbstick.Set(0.5f, 0.25f);
    extended.extendedGamepad()->rightThumbstick.Set(-0.5f, -0.25f);
    extended.extendedGamepad()->rightTrigger.Set(0.8f);
    // Button X and gravity x share number 15. The button's 1 has to be written before the motion's
    // 0.1, or axis 15 would end as 1, while key 15 follows the button alone.
    extended.gamepad()->buttonX.Set(1.0f);
    extended.motion()->gravity = {0.1, 0.2, -0.9};
    extended.motion()->userAcceleration = {0.3, 0.0, 0.0};
    Frame();
    EXPECT_EQ(Axis(1, 0), -1.0f);
    EXPECT_EQ(Axis(1, 1), -1.0f) << "y negated";
    for (const int32_t axis : {2, 3, 10, 11})
        EXPECT_EQ(Axis(1, axis), 0.75f) << "a basic controller leaves axis " << axis;
    EXPECT_TRUE(Down("joystick 1 button 7")) << "d-pad left";
    EXPECT_EQ(Axis(2, 0), 0.5f);
    EXPECT_EQ(Axis(2, 1), -0.25f);
    EXPECT_EQ(Axis(2, 2), -0.5f);
    EXPECT_EQ(Axis(2, 3), 0.25f);
    EXPECT_EQ(Axis(2, 11), 0.8f);
    EXPECT_TRUE(Down("joystick 2 button 11"));
    EXPECT_TRUE(Down("joystick 2 button 15")) << "the X button's key";
    EXPECT_FLOAT_EQ(Axis(2, 15), 0.1f) << "gravity x, not the X button's value";
    // Motion fills the axes from 15 upward: gravity in 15 to 17, user acceleration from 18,
    // rotation rate in 21 to 23 and the attitude as x, y, z, w in 24 to 27.
    EXPECT_FLOAT_EQ(Axis(2, 17), -0.9f);
    EXPECT_FLOAT_EQ(Axis(2, 18), 0.3f);
    EXPECT_EQ(Axis(2, 27), 1.0f) << "the motion's attitude";
}

SENSORS_TEST(MotionWithoutAttitudeGivesTheShortestArcFromGravity)
{
    DeviceProfile profile = GetDeviceProfile();
    profile.systemMajorVersion = 11;
    // TearDown does not restore the profile. The change ends with the child process and so cannot
    // reach another test.
    SetDeviceProfile(profile);
    GCController& pad = GCController::Connect(GCProfileKind::Extended, "Remote", false, true);
    pad.motion()->hasAttitudeAndRotationRate = false;
    pad.motion()->gravity = {0.0, -1.0, 0.0};
    Frame();
    // From (0, -1, 0) to (0, 0, -1): a quarter turn about x.
    EXPECT_NEAR(Axis(1, 24), 0.70710677f, 1e-6f);
    EXPECT_NEAR(Axis(1, 27), 0.70710677f, 1e-6f);
    for (const int32_t axis : {21, 22, 23})
        EXPECT_NEAR(Axis(1, axis), 0.0f, 1e-6f) << "the previous time is 0: the first rate is near zero (a number "
                                                   "also where a quarter turn rounds its sine past 1)";
    float out[4];
    // Equal directions give no rotation, and the inputs need not have unit length: with vectors of
    // length 2, w is still exactly 1.
    const float same[3] = {0.0f, 0.0f, 2.0f};
    ShortestArcQuaternion(same, same, out);
    EXPECT_EQ(out[3], 1.0f);
    const float up[3] = {0.0f, 0.0f, 1.0f};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    ShortestArcQuaternion(up, down, out);
    EXPECT_EQ(out[2], 1.0f) << "opposite directions: half a turn about z";
}

SENSORS_TEST(ControllerNamesAndAMissingFramework)
{
    GCController::Connect(GCProfileKind::Basic, "Forwarded Pad");
    GCController::Connect(GCProfileKind::Extended, "Maker", true);
    GCController::Connect(GCProfileKind::Extended, "Maker", false);
    dynamic_array<core::string> names(kMemTempAlloc);
    GetControllerNames(names);
    ASSERT_EQ(names.size(), 3u);
    // The second word follows the third argument of Connect: true gives wired, false gives
    // wireless, and leaving it out here gives unknown.
    EXPECT_STREQ(names[0].c_str(), "[basic,unknown] joystick 1 by Forwarded Pad");
    EXPECT_STREQ(names[1].c_str(), "[extended,wired] joystick 2 by Maker");
    EXPECT_STREQ(names[2].c_str(), "[extended,wireless] joystick 3 by Maker");

    GCController::DisconnectAll();
    SetGameControllerFrameworkPresent(false);
    ResetSensorsAndControllers();
    GCController::Connect(GCProfileKind::Extended, "Unseen").gamepad()->buttonA.Set(1.0f);
    // Presses the shared key by hand, so that the last check proves Frame released it. Without
    // this line the key would be up anyway and the check would prove nothing.
    m_Input->SetKeyState(Key("joystick button 14"), true);
    Frame();
    EXPECT_FALSE(Down("joystick 1 button 14")) << "no framework: no controllers";
    EXPECT_FALSE(Down("joystick button 14")) << "the any-joystick keys released";
}

SENSORS_TEST(TouchScriptLinesReachTheSensorsAndControllers)
{
    StartSensors();
    // Each line begins with its time, so delivery up to 0.1 leaves the disconnect at 0.5 waiting.
    // The script's controller numbers are separate from joystick numbers: controller 1 connects
    // first and becomes joystick 1, and controller 0 becomes joystick 2.
    const std::string script = "0 accel 0.25 0 -1\n"
                               "0 controller connect 1 extended vendor Acme\n"
                               "0 controller connect 0 basic\n"
                               "0 controller connect 0 extended\n"
                               "0.5 controller disconnect 1\n";
    TouchScriptPlayer player;
    ASSERT_TRUE(player.LoadText(script.data(), script.size(), "sensors.touches"));
    TouchScriptDeliveries deliveries;
    AddScriptedSensorDeliveries(deliveries);
    player.DeliverUntil(0.1, deliveries);
    ReadAccelerometer();
    AccelerationEvent event;
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(event.x, 0.25f);
    dynamic_array<core::string> names(kMemTempAlloc);
    GetControllerNames(names);
    ASSERT_EQ(names.size(), 2u) << "a second connect of controller 0 leaves it as it is";
    EXPECT_STREQ(names[0].c_str(), "[extended,wireless] joystick 1 by Acme");
    EXPECT_STREQ(names[1].c_str(), "[basic,wireless] joystick 2 by Scripted");
    player.DeliverUntil(1.0, deliveries);
    // The array still holds two names when passed in and has one afterwards, so the call replaces
    // its contents and does not append.
    GetControllerNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0].c_str(), "[basic,wireless] joystick 1 by Scripted") << "the later controller moves up";
}
} // namespace SensorsAndControllersTests

namespace SensorsAndControllersTests
{
// The desktop switch on, the script's lines delivered with the shell's deliveries, then one frame of
// the controllers and the input manager's axes.
class PadScene : public SensorsScene
{
public:
    // Call this before Play: with the flag off, pad lines are dropped and the pad axes do not
    // exist. The other profile fields are kept by changing a copy of the current profile.
    void Desktop(bool on)
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = on;
        SetDeviceProfile(profile);
    }
    // Each call makes a new player whose time starts afresh, so lines at time 0 are delivered
    // again. Controllers and the values of their elements live outside the player and carry over
    // from one call to the next.
    void Play(const std::string& lines)
    {
        TouchScriptPlayer player;
        // A failure here leaves Play alone; the calling test goes on with its checks.
        ASSERT_TRUE(player.LoadText(lines.data(), lines.size(), "pads.touches"));
        TouchScriptDeliveries deliveries;
        AddScriptedSensorDeliveries(deliveries);
        player.DeliverUntil(1e9, deliveries);
        // The pad axes are worked out from the joystick state, so the controllers are read first.
        // In the other order GetAxisRaw would answer from the frame before.
        Frame();
        m_Input->UpdateAxes(0.02f);
    }
};

// Works as SENSORS_TEST does, but over PadScene and in another test suite. Both macros put their
// structs in the same namespace, so a test name used with one cannot be used with the other.
#define PAD_TEST(name)                                                                                                 \
    struct name##Checks final : PadScene                                                                               \
    {                                                                                                                  \
        void Run() override;                                                                                           \
    };                                                                                                                 \
    TEST(ScriptedPads, name)                                                                                           \
    {                                                                                                                  \
        EXPECT_EXIT(RunInChild<name##Checks>(), testing::ExitedWithCode(0), "");                                       \
    }                                                                                                                  \
    void name##Checks::Run()

PAD_TEST(EachControlReachesItsElementsAxisAndButtonAndThePadAxisReadsItBack)
{
    Desktop(true);
    struct Case
    {
        const char* line;
        int32_t axis; // the joystick axis the element reports on, -1 for none
        float axisValue;
        const char* key;     // the element's per-controller key, held; null for none
        const char* padAxis; // the input manager's pad axis
        float padValue;
    };
    // Signs may differ between the two readings: lefty 0.25 is stored negated as -0.25 on axis 1,
    // and the pad axis turns it back to 0.25. Each d-pad direction has an axis of its own, so
    // dpadx -1 puts 1 on axis 7 but reads -1 as "Pad DPad X". Buttons 7 and 8 land on the trigger
    // axes 10 and 11. Values stay set from case to case, so the order of the rows matters.
    const Case cases[] = {
        {"pad 0 leftx -0.5", 0, -0.5f, nullptr, "Pad Left X", -0.5f},
        {"pad 0 lefty 0.25", 1, -0.25f, nullptr, "Pad Left Y", 0.25f},
        {"pad 0 rightx 1", 2, 1.0f, nullptr, "Pad Right X", 1.0f},
        {"pad 0 righty -1", 3, 1.0f, nullptr, "Pad Right Y", -1.0f},
        {"pad 0 lefttrigger 0.75", 10, 0.75f, "joystick 1 button 10", "Pad Left Trigger", 0.75f},
        {"pad 0 righttrigger 0.25", 11, 0.25f, nullptr, "Pad Right Trigger", -0.25f},
        {"pad 0 dpadx -1", 7, 1.0f, "joystick 1 button 7", "Pad DPad X", -1.0f},
        {"pad 0 dpadx 1", 5, 1.0f, "joystick 1 button 5", "Pad DPad X", 1.0f},
        {"pad 0 dpady 1", 4, 1.0f, "joystick 1 button 4", "Pad DPad Y", 1.0f},
        {"pad 0 dpady -1", 6, 1.0f, "joystick 1 button 6", "Pad DPad Y", -1.0f},
        {"pad 0 button1 1", 14, 1.0f, "joystick 1 button 14", "Pad Button 1", 1.0f},
        {"pad 0 button2 1", 13, 1.0f, "joystick 1 button 13", "Pad Button 2", 1.0f},
        {"pad 0 button3 1", -1, 0.0f, "joystick 1 button 15", "Pad Button 3", 1.0f},
        {"pad 0 button4 1", 12, 1.0f, "joystick 1 button 12", "Pad Button 4", 1.0f},
        {"pad 0 button5 1", 8, 1.0f, "joystick 1 button 8", "Pad Button 5", 1.0f},
        {"pad 0 button6 1", 9, 1.0f, "joystick 1 button 9", "Pad Button 6", 1.0f},
        {"pad 0 button7 1", 10, 1.0f, "joystick 1 button 10", "Pad Button 7", 1.0f},
        {"pad 0 button8 1", 11, 1.0f, "joystick 1 button 11", "Pad Button 8", 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Play(std::string("0 ") + c.line + "\n");
        if (c.axis >= 0)
        {
            EXPECT_FLOAT_EQ(Axis(1, c.axis), c.axisValue);
        }
        if (c.key != nullptr)
        {
            EXPECT_TRUE(Down(c.key));
        }
        EXPECT_FLOAT_EQ(m_Input->GetAxisRaw(c.padAxis), c.padValue);
    }
    // The row for button3 has -1 as its axis, so axis 15 is checked here.
    EXPECT_EQ(Axis(1, 15), 1.0f) << "the X button's value: the scripted pad has no motion";
    // The table left dpadx at 1, dpady at -1 and button1 at 1. These lines clear the first and
    // last, and the -1 expected below is the dpady still held.
    Play("0 pad 0 dpadx 0\n0 pad 0 button1 0\n");
    EXPECT_EQ(m_Input->GetAxisRaw("Pad DPad X"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Pad DPad Y"), -1.0f) << "the d-pad's other direction kept";
    EXPECT_FALSE(Down("joystick 1 button 14"));
    EXPECT_EQ(GCController::controllers().size(), 1u) << "one pad, one controller";
}

PAD_TEST(Button0PressesPauseForOneFrameAndTwoPressesCancel)
{
    Desktop(true);
    // Moves a stick to 0 just to connect the pad and give it a frame before the first press.
    Play("0 pad 0 leftx 0\n");
    Play("0 pad 0 button0 1\n");
    EXPECT_TRUE(Down("joystick 1 button 0"));
    EXPECT_TRUE(Down("joystick button 0"));
    EXPECT_EQ(m_Input->GetAxisRaw("Pad Button 0"), 1.0f);
    Play("0 pad 0 button0 0\n");
    EXPECT_FALSE(Down("joystick 1 button 0")) << "released the next frame; a value of 0 presses nothing";
    Play("0 pad 0 button0 1\n0 pad 0 button0 1\n");
    EXPECT_FALSE(Down("joystick 1 button 0")) << "two presses cancel";
}

PAD_TEST(PadsShareControllerNumbersAndNameTheirJoysticks)
{
    Desktop(true);
    // Three names make the registry's list longer than the two controllers connected next, so at
    // least one registered name is left for the loop below to compare.
    for (const char* device : {"a registered device", "a second one", "a third one"})
        GetJoystickNameRegistry().GetJoystickIndex(device);
    // Pad 1 finds controller 1 already connected and uses it, though it is a basic one: its leftx
    // has no stick to move, and axis 0 gets its 1 from dpadx. Pad 0 has no controller yet, so its
    // line connects an extended one.
    Play("0 controller connect 1 basic vendor Acme\n0 pad 1 leftx 1\n0 pad 1 dpadx 1\n0 pad 0 rightx 0.5\n");
    EXPECT_EQ(Axis(1, 0), 1.0f) << "a basic controller's axis 0 is its d-pad's x";
    EXPECT_EQ(Axis(2, 2), 0.5f) << "pad 0 connected second, as joystick 2";
    dynamic_array<core::string> registered(kMemTempAlloc);
    GetJoystickNameRegistry().GetNames(registered);
    ASSERT_GE(registered.size(), 3u);
    dynamic_array<core::string> names(kMemTempAlloc);
    CollectJoystickNames(names);
    // Equal sizes mean that controller names take the places of the first registered names and are
    // not added to the list: two controllers cover indexes 0 and 1, and index 2 keeps its
    // registered name.
    ASSERT_EQ(names.size(), registered.size());
    EXPECT_STREQ(names[0].c_str(), "[basic,wireless] joystick 1 by Acme");
    EXPECT_STREQ(names[1].c_str(), "[extended,wireless] joystick 2 by Scripted");
    for (size_t i = 2; i < names.size(); ++i)
        EXPECT_STREQ(names[i].c_str(), registered[i].c_str()) << "the registry's names past the controllers";
    Play("0 controller disconnect 1\n");
    CollectJoystickNames(names);
    EXPECT_STREQ(names[0].c_str(), "[extended,wireless] joystick 1 by Scripted") << "the later controller moves up";
}

PAD_TEST(OnADevicePadLinesAreDroppedAndConnectNothing)
{
    Desktop(false);
    Play("0 pad 0 leftx 1\n0 pad 0 button1 1\n");
    EXPECT_TRUE(GCController::controllers().empty());
    EXPECT_EQ(Axis(1, 0), 0.0f);
    // Play has already run UpdateAxes, so the axis is not missing for want of an update; the same
    // steps with the desktop switch on do provide it.
    EXPECT_FALSE(m_Input->HasAxisOrButton("Pad Left X")) << "no pad axes given";
}
} // namespace SensorsAndControllersTests
