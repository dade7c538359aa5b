/*
 * Feeds motion sensors and game controllers into the engine's input. StartSensors sets up the
 * motion manager; ReadGyroscope and ReadAccelerometer then copy its latest samples, turned to
 * match the content's orientation, into the input state. UpdateGameControllers polls the connected
 * controllers, reports each one's axes and buttons under its joystick number, and ends with the
 * buttons shared by all joysticks. Scripted input goes in at the motion and controller classes, so
 * it is read back by the same code as a device's. All state is in file-level variables without
 * locks.
 */
#include "Classes/iPhone_Sensors.h"

#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/QuarnAppController.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/MotionInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "StandIns/CoreMotion/CMMotionManager.h"
#include "StandIns/GameController/GCController.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace iPhoneSensorsCpp
{
// Orientation codes of the view's content.
constexpr int32_t kPortraitUpsideDown = 2;
constexpr int32_t kLandscapeRight = 3;
constexpr int32_t kLandscapeLeft = 4;
// Sine and cosine of 45 degrees: a quaternion holds half its angle, so this makes a quarter turn.
constexpr float kSqrtHalf = 0.70710677f;
// Sizes the shared-button table, numbers 0 to 16. A button number passed to
// ReportAggregatedJoystickButton indexes that table and must stay below this.
constexpr int32_t kButtonCount = 17;
// Pause presses are kept for the first four controllers in the list only.
constexpr int32_t kPauseFlagCount = 4;
constexpr int32_t kMotionAttitudeSystemMajorVersion = 11;
constexpr float kTinyLength = 1.1920929e-7f;
// Cosine above which two directions count as parallel, an angle of about 0.08 degrees.
constexpr float kParallel = 0.999999f;

// Axis and button numbers of a controller.
enum Element : int32_t
{
    // Shares 0 with kLeftX without a clash, because pause is reported as a button only and never
    // as an axis.
    kPause = 0,
    kLeftX = 0,
    kLeftY = 1,
    kRightX = 2,
    kRightY = 3,
    kDPadUp = 4,
    kDPadRight = 5,
    kDPadDown = 6,
    kDPadLeft = 7,
    kLeftShoulder = 8,
    kRightShoulder = 9,
    kLeftTrigger = 10,
    kRightTrigger = 11,
    kButtonY = 12,
    kButtonB = 13,
    kButtonA = 14,
    kButtonX = 15,
    // This and the next three are the first axis of a run: gravity takes 15 to 17, user
    // acceleration 18 to 20, rotation rate 21 to 23 and attitude 24 to 27.
    kGravity = 15,
    kUserAcceleration = 18,
    kRotationRate = 21,
    kAttitude = 24,
};

// Null while the sensors are stopped; the readers and the gyroscope query check for that.
std::unique_ptr<CMMotionManager> s_Manager;
bool s_GyroEnabled = false;
int32_t (*s_OrientationQuery)() = nullptr;

const GCControllerClass* s_ControllerClass = nullptr;
bool s_ControllersInitialised = false;
// A button of the "joystick button N" keys, which name no joystick: pressed gathers the state over
// all controllers during one update.
struct AnyButton
{
    int32_t keyCode = 0;
    bool pressed = false;
};
AnyButton s_AnyButtons[kButtonCount];
// Set from the pause handler, then reported and cleared by the next UpdateGameControllers.
uint8_t s_PauseFlags[kPauseFlagCount] = {};
// Attitude and time of the last gravity-only report. The attitude starts as the identity because
// its squared length is a divisor. The time starts at 0, the reference date, so the first interval
// spans years and the first rate comes out practically zero.
float s_PreviousAttitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
double s_PreviousTime = 0.0;

// The orientation comes from the installed query when there is one, otherwise from the application
// controller's side.
int32_t ContentOrientation()
{
    return s_OrientationQuery != nullptr ? s_OrientationQuery() : GetContentOrientation();
}

void Rotate(float& x, float& y)
{
    RotateVectorForOrientation(ContentOrientation(), x, y);
}

// Hamilton product a x b, quaternions as (x, y, z, w).
void Multiply(const float a[4], const float b[4], float out[4])
{
    // The results go through locals, so out may be the same array as a or b.
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// A key whose state the frame leaves as it was is not reported again: each report queues a key event
// for the GUI, and a release of a key that is up would reach every OnGUI handler each frame.
void ReportKeyState(int32_t keyCode, bool pressed)
{
    const InputManager* input = GetInputManagerPtr();
    // With no input manager there is no earlier state to compare with, so the report goes out.
    if (input == nullptr || input->GetKey(keyCode) != pressed)
        SetKeyState(keyCode, pressed);
}

// Joystick 2 with button 14 becomes the key "joystick 2 button 14". The number also marks the
// shared button, whose key is reported later by UpdateGameControllers.
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    char name[48];
    snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    ReportKeyState(StringToKey(name), pressed);
    // Or-ed rather than assigned: a button held on the first controller stays pressed when the
    // second one reports it up.
    s_AnyButtons[button].pressed |= pressed;
}

// Each button goes out twice: as a key for pressed or not, and as an axis of the same number
// carrying its analogue value.
void ReportJoystickButton(int32_t joystick, int32_t button, const GCControllerButtonInput& input)
{
    ReportAggregatedJoystickButton(joystick, button, input.isPressed);
    SetJoystickPosition(joystick, button, input.value);
}

void ReportPadButtons(int32_t joystick, const GCGamepad& pad)
{
    ReportJoystickButton(joystick, kDPadUp, pad.dpad.up);
    ReportJoystickButton(joystick, kDPadRight, pad.dpad.right);
    ReportJoystickButton(joystick, kDPadDown, pad.dpad.down);
    ReportJoystickButton(joystick, kDPadLeft, pad.dpad.left);
    ReportJoystickButton(joystick, kButtonA, pad.buttonA);
    ReportJoystickButton(joystick, kButtonB, pad.buttonB);
    ReportJoystickButton(joystick, kButtonY, pad.buttonY);
    ReportJoystickButton(joystick, kButtonX, pad.buttonX);
    ReportJoystickButton(joystick, kLeftShoulder, pad.leftShoulder);
    ReportJoystickButton(joystick, kRightShoulder, pad.rightShoulder);
}

void ReportProfile(int32_t joystick, GCController& controller)
{
    // The extended profile is tried first, because the basic branch reports neither thumbsticks
    // nor triggers.
    if (GCExtendedGamepad* extended = controller.extendedGamepad())
    {
        SetJoystickPosition(joystick, kLeftX, extended->leftThumbstick.xAxis.value);
        // The controller counts up as positive and the engine's axis gets the opposite sign: a
        // stick pushed fully up, 1.0, is reported as -1.0.
        SetJoystickPosition(joystick, kLeftY, -extended->leftThumbstick.yAxis.value);
        SetJoystickPosition(joystick, kRightX, extended->rightThumbstick.xAxis.value);
        SetJoystickPosition(joystick, kRightY, -extended->rightThumbstick.yAxis.value);
        ReportPadButtons(joystick, *extended);
        ReportJoystickButton(joystick, kLeftTrigger, extended->leftTrigger);
        ReportJoystickButton(joystick, kRightTrigger, extended->rightTrigger);
    }
    else if (GCGamepad* basic = controller.gamepad())
    {
        // With no thumbsticks to read, the directional pad drives the two left-stick axes as well
        // as its own four buttons.
        SetJoystickPosition(joystick, kLeftX, basic->dpad.xAxis.value);
        SetJoystickPosition(joystick, kLeftY, -basic->dpad.yAxis.value);
        ReportPadButtons(joystick, *basic);
    }
}

double SecondsSinceReferenceDate()
{
    // The platform's reference date: the first instant of 2001 (UTC), 978307200 s after the epoch.
    constexpr double kReferenceDate = 978307200.0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kReferenceDate;
}

// The attitude of a controller whose motion reports gravity only, and the rotation rate since the last.
void AttitudeFromGravity(const GCMotion& motion, float rate[3], float attitude[4])
{
    const float gravity[3] = {static_cast<float>(motion.gravity.x), static_cast<float>(motion.gravity.y),
                              static_cast<float>(motion.gravity.z)};
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const double now = SecondsSinceReferenceDate();
    // The shortest turn that brings the measured gravity onto straight down. Gravity says nothing
    // of a turn about the vertical, so heading is not part of this attitude.
    ShortestArcQuaternion(gravity, down, attitude);
    const float* p = s_PreviousAttitude;
    const float lengthSquared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3];
    // The inverse of a quaternion is its conjugate over its squared length; for a unit quaternion
    // only the signs of x, y and z change.
    const float inverse[4] = {-p[0] / lengthSquared, -p[1] / lengthSquared, -p[2] / lengthSquared, p[3] / lengthSquared};
    float d[4];
    // The inverse of the old attitude times the new one leaves just the turn made between the two
    // reports, which is split into three angles below.
    Multiply(inverse, attitude, d);
    // The earlier time comes first, so the factor is negative: reports 0.02 s apart give -50, and
    // an angle of 0.01 becomes a rate of -0.5 radians per second.
    const float k = static_cast<float>(1.0 / (s_PreviousTime - now));
    rate[0] = std::atan2(2.0f * (d[3] * d[1] + d[0] * d[2]), 1.0f - 2.0f * (d[1] * d[1] + d[0] * d[0])) * k;
    // A quarter turn rounds the sine a little past 1, whose arc sine is not a number: clamped.
    const float pitchSine = std::fmin(1.0f, std::fmax(-1.0f, 2.0f * (d[3] * d[0] - d[1] * d[2])));
    rate[1] = std::asin(pitchSine) * k;
    rate[2] = std::atan2(2.0f * (d[3] * d[2] + d[1] * d[0]), 1.0f - 2.0f * (d[0] * d[0] + d[2] * d[2])) * k;
    // Stored only after the rates are worked out, as they need the previous values.
    for (int i = 0; i < 4; ++i)
        s_PreviousAttitude[i] = attitude[i];
    s_PreviousTime = now;
}

void ReportMotion(int32_t joystick, const GCMotion& motion)
{
    float rate[3];
    float attitude[4];
    // Systems before version 11 are not asked whether attitude and rotation rate exist; their
    // values are used as given. From 11 on, a controller without them gets both derived from
    // gravity.
    if (GetDeviceProfile().systemMajorVersion < kMotionAttitudeSystemMajorVersion || motion.hasAttitudeAndRotationRate)
    {
        rate[0] = static_cast<float>(motion.rotationRate.x);
        rate[1] = static_cast<float>(motion.rotationRate.y);
        rate[2] = static_cast<float>(motion.rotationRate.z);
        for (int i = 0; i < 4; ++i)
            attitude[i] = static_cast<float>(motion.attitude[i]);
    }
    else
        AttitudeFromGravity(motion, rate, attitude);
    const GCVector3* vectors[2] = {&motion.gravity, &motion.userAcceleration};
    // Paired by index with the vectors above, so the two arrays must keep the same order.
    const int32_t firstAxes[2] = {kGravity, kUserAcceleration};
    for (int v = 0; v < 2; ++v)
    {
        SetJoystickPosition(joystick, firstAxes[v], static_cast<float>(vectors[v]->x));
        SetJoystickPosition(joystick, firstAxes[v] + 1, static_cast<float>(vectors[v]->y));
        SetJoystickPosition(joystick, firstAxes[v] + 2, static_cast<float>(vectors[v]->z));
    }
    for (int i = 0; i < 3; ++i)
        SetJoystickPosition(joystick, kRotationRate + i, rate[i]);
    for (int i = 0; i < 4; ++i)
        SetJoystickPosition(joystick, kAttitude + i, attitude[i]);
}

// The handler for a controller's pause button. It knows only the controller, so it finds the flag
// by the controller's place in the list, the same index UpdateGameControllers uses. A controller
// past the fourth has no flag and its press changes nothing.
void TogglePauseOf(GCController& reporting)
{
    if (s_ControllerClass == nullptr)
        return;
    const dynamic_array<GCController*>& list = s_ControllerClass->controllers();
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kPauseFlagCount); ++i)
        if (list[i] == &reporting)
            s_PauseFlags[i] ^= 1;
}
// The controllers connected by script, indexed by the script's number. Null marks a number that is
// not connected. Controller lines and pad lines share these slots.
GCController* s_ScriptedControllers[kControllerCount] = {};
constexpr const char* kScriptedVendor = "Scripted";

CMAcceleration Vector(const float* values)
{
    return CMAcceleration{values[0], values[1], values[2]};
}

void DeliverAccel(const float values[3], double time)
{
    ReportAccelerometerSample(CMAccelerometerData{Vector(values), time});
}

void DeliverGyro(const float values[3], double time)
{
    ReportGyroSample(CMGyroData{Vector(values), time});
}

// The values lie in threes: 0 to 2 gravity, 3 to 5 user acceleration, 6 to 8 rotation rate. The
// attitude is not scripted and keeps the sample's default.
void DeliverMotion(const float values[kMotionValueCount], double time)
{
    CMDeviceMotion motion;
    motion.gravity = Vector(values);
    motion.userAcceleration = Vector(values + 3);
    motion.rotationRate = Vector(values + 6);
    motion.timestamp = time;
    ReportDeviceMotionSample(motion);
}

void DeliverController(const ScriptedController& line)
{
    // A reference to the slot, so the assignments below update the table. Connecting a number
    // already connected, or disconnecting one that is not, does nothing.
    GCController*& slot = s_ScriptedControllers[line.number];
    if (line.connect && slot == nullptr)
        slot = &GCController::Connect(line.extended ? GCProfileKind::Extended : GCProfileKind::Basic,
                                      line.vendor[0] != '\0' ? line.vendor : kScriptedVendor);
    else if (!line.connect && slot != nullptr)
    {
        GCController::Disconnect(*slot);
        slot = nullptr;
    }
}

// The elements a pad line's buttons press, in the order of the buttons' numbers (button0 on).
enum class PadButton : int32_t
{
    Pause,
    A,
    B,
    X,
    Y,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
};

// A pad button's element: null for pause, which is a press rather than an element, and for an element
// the controller's profile lacks.
GCControllerButtonInput* PadButtonElement(GCGamepad& pad, GCExtendedGamepad* extended, PadButton button)
{
    switch (button)
    {
    case PadButton::A:
        return &pad.buttonA;
    case PadButton::B:
        return &pad.buttonB;
    case PadButton::X:
        return &pad.buttonX;
    case PadButton::Y:
        return &pad.buttonY;
    case PadButton::LeftShoulder:
        return &pad.leftShoulder;
    case PadButton::RightShoulder:
        return &pad.rightShoulder;
    case PadButton::LeftTrigger:
        return extended != nullptr ? &extended->leftTrigger : nullptr;
    case PadButton::RightTrigger:
        return extended != nullptr ? &extended->rightTrigger : nullptr;
    case PadButton::Pause:
        break;
    }
    return nullptr;
}

// One control of a pad line on its controller's element; a control whose element the profile lacks
// (a basic controller's thumbsticks and triggers) changes nothing.
void SetPadControl(GCController& controller, PadControl control, float value)
{
    GCGamepad* pad = controller.gamepad();
    if (pad == nullptr)
        return;
    GCExtendedGamepad* extended = controller.extendedGamepad();
    GCControllerDirectionPad* stick = nullptr;
    bool isX = true;
    switch (control)
    {
    case PadControl::LeftStickX:
    case PadControl::LeftStickY:
        stick = extended != nullptr ? &extended->leftThumbstick : nullptr;
        isX = control == PadControl::LeftStickX;
        break;
    case PadControl::RightStickX:
    case PadControl::RightStickY:
        stick = extended != nullptr ? &extended->rightThumbstick : nullptr;
        isX = control == PadControl::RightStickX;
        break;
    case PadControl::DPadX:
    case PadControl::DPadY:
        stick = &pad->dpad;
        isX = control == PadControl::DPadX;
        break;
    case PadControl::LeftTrigger:
        if (extended != nullptr)
        {
            extended->leftTrigger.Set(value);
            controller.ReportValueChanged(extended->leftTrigger);
        }
        return;
    case PadControl::RightTrigger:
        if (extended != nullptr)
        {
            extended->rightTrigger.Set(value);
            controller.ReportValueChanged(extended->rightTrigger);
        }
        return;
    default:
    {
        // Controls not named above are taken as buttons: Button0 gives Pause, and four past
        // Button0 gives Y.
        const auto button =
            static_cast<PadButton>(static_cast<int32_t>(control) - static_cast<int32_t>(PadControl::Button0));
        if (button == PadButton::Pause)
        {
            // Pause is a single event, so only a positive value fires it and the release does
            // nothing.
            if (value > 0.0f)
                controller.PressPause();
        }
        else if (GCControllerButtonInput* element = PadButtonElement(*pad, extended, button))
        {
            element->Set(value);
            controller.ReportValueChanged(*element);
        }
        return;
    }
    }
    if (stick != nullptr)
    {
        // A pad line carries one axis while Set takes both, so the other axis is passed back with
        // its current value. Moving x to 0.5 with y at -1 sets (0.5, -1).
        stick->Set(isX ? value : stick->xAxis.value, isX ? stick->yAxis.value : value);
        controller.ReportValueChanged(*stick);
    }
}

// Pad n is the controller that controller lines name n: a pad line connects it (extended, the
// vendor "Scripted") when it is not connected. Only on a desktop, as a device has no pad to script.
void DeliverPad(int32_t pad, PadControl control, float value)
{
    if (!IsMousePresent())
        return;
    if (InputManager* manager = GetInputManagerPtr())
        AppendPadAxes(*manager);
    // Connects on first use and keeps the controller in its slot, so later lines for the same pad
    // act on the same one.
    GCController*& slot = s_ScriptedControllers[pad];
    if (slot == nullptr)
        slot = &GCController::Connect(GCProfileKind::Extended, kScriptedVendor);
    SetPadControl(*slot, control, value);
}
} // namespace iPhoneSensorsCpp

uint32_t MaxQueuedAccelerationEvents()
{
    return kMaxAccelerationEvents;
}

// Only records the wish. StartSensors acts on it at its next call, and clearing it does not stop
// updates already running.
void SetGyroEnabled(bool enabled)
{
    iPhoneSensorsCpp::s_GyroEnabled = enabled;
}

void SetPlatformFeatureDefaults()
{
    // The touch recorder gives stylus touches their handling by the touch's type alone: it has no
    // switch to turn off.
    SetGyroEnabled(false);
}

// May be called again while running: the gyroscope and device motion are then started if they have
// been enabled meanwhile, while the accelerometer is set up only along with a new manager.
void StartSensors()
{
    using namespace iPhoneSensorsCpp;
    const bool created = s_Manager == nullptr;
    if (created)
        s_Manager = std::make_unique<CMMotionManager>();
    SetGyroAvailabilityQuery(&iphone::IsGyroAvailable);
    if (s_GyroEnabled && s_Manager->isGyroAvailable())
    {
        s_Manager->startGyroUpdates();
        s_Manager->setGyroUpdateInterval(0.0);
    }
    if (s_GyroEnabled && s_Manager->isDeviceMotionAvailable())
    {
        s_Manager->startDeviceMotionUpdates();
        s_Manager->setDeviceMotionUpdateInterval(0.0);
    }
    if (created && s_Manager->isAccelerometerAvailable())
    {
        const int32_t frequency = GetPlayerSettings().accelerometerFrequency;
        // A frequency of 60 gives an interval of about 0.0167 s. Zero or less leaves the
        // accelerometer off and keeps the division from meeting a zero.
        if (frequency > 0)
        {
            s_Manager->setAccelerometerUpdateInterval(1.0f / static_cast<float>(frequency));
            s_Manager->startAccelerometerUpdates();
        }
    }
}

void StopSensors()
{
    using namespace iPhoneSensorsCpp;
    if (s_Manager == nullptr)
        return;
    s_Manager->stopGyroUpdates();
    s_Manager->stopDeviceMotionUpdates();
    s_Manager->stopAccelerometerUpdates();
    // Dropping the manager makes the next StartSensors create a new one, which is what starts the
    // accelerometer again.
    s_Manager.reset();
}

// The values are written on every call, even without a manager or a sample: zero vectors and the
// identity attitude then replace whatever was there, so old readings do not linger.
void ReadGyroscope()
{
    using namespace iPhoneSensorsCpp;
    float gyroRate[3] = {};
    float motionRate[3] = {};
    float user[3] = {};
    float gravity[3] = {};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto store = [](float to[3], const CMAcceleration& from) {
        to[0] = static_cast<float>(from.x);
        to[1] = static_cast<float>(from.y);
        to[2] = static_cast<float>(from.z);
    };
    if (s_Manager != nullptr)
    {
        // Gyroscope and device motion are separate sources with their own rotation rates; either
        // may be missing without affecting the other.
        if (const CMGyroData* gyro = s_Manager->gyroData())
            store(gyroRate, gyro->rotationRate);
        if (const CMDeviceMotion* motion = s_Manager->deviceMotion())
        {
            attitude[0] = static_cast<float>(motion->attitude.x);
            attitude[1] = static_cast<float>(motion->attitude.y);
            attitude[2] = static_cast<float>(motion->attitude.z);
            attitude[3] = static_cast<float>(motion->attitude.w);
            store(motionRate, motion->rotationRate);
            store(user, motion->userAcceleration);
            store(gravity, motion->gravity);
        }
    }
    // The content turns about the screen's normal, so x and y change and z stays as it is.
    for (float* vector : {gyroRate, motionRate, user, gravity})
        Rotate(vector[0], vector[1]);
    RotateAttitudeForOrientation(ContentOrientation(), attitude);
    SetGyroRotationRate(gyroRate[0], gyroRate[1], gyroRate[2]);
    SetDeviceRotationRate(motionRate[0], motionRate[1], motionRate[2]);
    SetUserAcceleration(user[0], user[1], user[2]);
    SetGravity(gravity[0], gravity[1], gravity[2]);
    SetAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

// Unlike ReadGyroscope it records nothing when there is no sample, so no made-up zero acceleration
// enters the event list. The sample's own timestamp goes with the event.
void ReadAccelerometer()
{
    using namespace iPhoneSensorsCpp;
    if (s_Manager == nullptr)
        return;
    const CMAccelerometerData* sample = s_Manager->accelerometerData();
    if (sample == nullptr)
        return;
    float x = static_cast<float>(sample->acceleration.x);
    float y = static_cast<float>(sample->acceleration.y);
    const float z = static_cast<float>(sample->acceleration.z);
    Rotate(x, y);
    RecordAccelerationEvent(x, y, z, sample->timestamp);
}

// Installed by StartSensors as the engine's availability query. It answers false while no manager
// exists, whatever the device has.
bool iphone::IsGyroAvailable()
{
    return iPhoneSensorsCpp::s_Manager != nullptr && iPhoneSensorsCpp::s_Manager->isGyroAvailable();
}

void RotateVectorForOrientation(int32_t orientation, float& x, float& y)
{
    using namespace iPhoneSensorsCpp;
    // Copies, because x is overwritten before y is worked out from it. For (0.5, 0.25),
    // orientation 2 gives (-0.5, -0.25), 3 gives (-0.25, 0.5) and 4 gives (0.25, -0.5); others
    // leave it unchanged.
    const float inX = x;
    const float inY = y;
    switch (orientation)
    {
    case kPortraitUpsideDown:
        x = -inX;
        y = -inY;
        break;
    case kLandscapeRight:
        x = -inY;
        y = inX;
        break;
    case kLandscapeLeft:
        x = inY;
        y = -inX;
        break;
    default:
        break;
    }
}

void RotateAttitudeForOrientation(int32_t orientation, float attitude[4])
{
    using namespace iPhoneSensorsCpp;
    // Turns about z, one row each for orientations 2, 3 and 4: a half turn, a quarter turn of -90
    // degrees and one of +90. A quaternion and its negative are the same rotation, so the negative
    // w is harmless.
    static const float kTurns[3][4] = {
        {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, kSqrtHalf, -kSqrtHalf}, {0.0f, 0.0f, -kSqrtHalf, -kSqrtHalf}};
    // Also guards the table index: orientation minus 2 must stay within 0 to 2.
    if (orientation < kPortraitUpsideDown || orientation > kLandscapeLeft)
        return;
    const float q[4] = {attitude[0], attitude[1], attitude[2], attitude[3]};
    // The turn is the right-hand factor, so it acts first and the attitude after it.
    Multiply(q, kTurns[orientation - kPortraitUpsideDown], attitude);
}

// Builds the quaternion from the cross product, which is the axis, and the dot product, which is
// the cosine. From (1, 0, 0) to (0, 0, -1): c is 0 and s is 1.4142, giving (0, 0.7071, 0, 0.7071),
// a quarter turn about y. The inputs need not be unit length.
void ShortestArcQuaternion(const float a[3], const float b[3], float out[4])
{
    using namespace iPhoneSensorsCpp;
    const auto identity = [out](float z, float w) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = z;
        out[3] = w;
    };
    const float aLength = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float bLength = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    // A vector of almost no length has no direction; returning the identity here also avoids
    // dividing by zero below.
    if (aLength < kTinyLength || bLength < kTinyLength)
        return identity(0.0f, 1.0f);
    const float u[3] = {a[0] / aLength, a[1] / aLength, a[2] / aLength};
    const float v[3] = {b[0] / bLength, b[1] / bLength, b[2] / bLength};
    const float c = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    if (c >= kParallel)
        return identity(0.0f, 1.0f);
    if (c < -kParallel)
        return identity(1.0f, 0.0f);
    // The early returns keep c above about -0.999999, so s is never near enough to zero to spoil
    // the divisions.
    const float s = std::sqrt(2.0f * (1.0f + c));
    float q[4] = {(u[1] * v[2] - u[2] * v[1]) / s, (u[2] * v[0] - u[0] * v[2]) / s, (u[0] * v[1] - u[1] * v[0]) / s,
                  s / 2.0f};
    // Scaled to unit length once more, to take out single-precision rounding.
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        out[i] = q[i] / length;
}

// Runs once, on the first update. The key codes are looked up here by name and kept, so the shared
// buttons need no lookup per frame.
void InitGameControllers()
{
    using namespace iPhoneSensorsCpp;
    s_ControllerClass = LookUpGameControllerClass(kGameControllerFrameworkPath, kGCControllerClassName);
    for (int32_t b = 0; b < kButtonCount; ++b)
    {
        char name[32];
        snprintf(name, sizeof(name), "joystick button %d", b);
        s_AnyButtons[b] = AnyButton{StringToKey(name), false};
    }
    SetControllerNamesQuery(&GetControllerNames);
    // Set even when the controller class was not found, so a failed lookup is not repeated at each
    // update.
    s_ControllersInitialised = true;
}

void UpdateGameControllers()
{
    using namespace iPhoneSensorsCpp;
    if (!s_ControllersInitialised)
        InitGameControllers();
    // Must come before the controllers report, since they only ever add presses: without it a
    // button once pressed would stay pressed.
    for (AnyButton& button : s_AnyButtons)
        button.pressed = false;
    if (s_ControllerClass != nullptr)
    {
        const dynamic_array<GCController*>& list = s_ControllerClass->controllers();
        for (size_t i = 0; i < list.size(); ++i)
        {
            GCController& controller = *list[i];
            // Joystick numbers start at 1: the first controller's keys read "joystick 1 button 0"
            // and so on.
            const int32_t joystick = static_cast<int32_t>(i) + 1;
            // Checked on every update, so a controller connected later gets its handler too.
            if (!controller.controllerPausedHandler())
                controller.setControllerPausedHandler(&TogglePauseOf);
            ReportProfile(joystick, controller);
            if (const GCMotion* motion = controller.motion())
                ReportMotion(joystick, *motion);
            // A pause press shows as button 0 down for one update. The flag is then cleared, so
            // the following update reports the button up unless pause was pressed again.
            const bool paused = i < static_cast<size_t>(kPauseFlagCount) && s_PauseFlags[i] != 0;
            ReportAggregatedJoystickButton(joystick, kPause, paused);
            if (i < static_cast<size_t>(kPauseFlagCount))
                s_PauseFlags[i] = 0;
        }
    }
    // Last, once all controllers have had their say. With no controllers, or no controller class,
    // this still releases shared buttons left down.
    for (const AnyButton& button : s_AnyButtons)
        ReportKeyState(button.keyCode, button.pressed);
}

// Can be called before the first update: it then looks the class up itself, without storing it.
// The list is emptied first, so it stays empty when the class is not found.
void GetControllerNames(dynamic_array<core::string>& out)
{
    using namespace iPhoneSensorsCpp;
    out.clear();
    const GCControllerClass* found =
        s_ControllerClass != nullptr ? s_ControllerClass
                                     : LookUpGameControllerClass(kGameControllerFrameworkPath, kGCControllerClassName);
    if (found == nullptr)
        return;
    const dynamic_array<GCController*>& list = found->controllers();
    for (size_t i = 0; i < list.size(); ++i)
    {
        GCController& controller = *list[i];
        const char* vendor = controller.vendorName();
        // The vendor text is checked before the attachment, so a name containing "Forwarded" is
        // "unknown" even if the controller says it is attached.
        const char* connection = strstr(vendor, "Forwarded") != nullptr ? "unknown"
                                 : controller.isAttachedToDevice()       ? "wired"
                                                                         : "wireless";
        const char* profile = controller.extendedGamepad() != nullptr ? "extended" : "basic";
        char name[256];
        // An extended, unattached first controller of vendor Pad reads "[extended,wireless]
        // joystick 1 by Pad". The number matches the one in its key names, and a text too long for
        // the buffer is cut.
        snprintf(name, sizeof(name), "[%s,%s] joystick %d by %s", profile, connection, static_cast<int>(i) + 1, vendor);
        out.push_back(core::string(name));
    }
}

void AddScriptedSensorDeliveries(TouchScriptDeliveries& deliveries)
{
    using namespace iPhoneSensorsCpp;
    deliveries.accel = &DeliverAccel;
    deliveries.gyro = &DeliverGyro;
    deliveries.motion = &DeliverMotion;
    deliveries.controller = &DeliverController;
    deliveries.pad = &DeliverPad;
}

// Disconnects every controller, scripted or not. The slots are emptied with them, so that a later
// pad line connects a new controller instead of using an old pointer.
void DisconnectScriptedControllers()
{
    GCController::DisconnectAll();
    for (GCController*& scripted : iPhoneSensorsCpp::s_ScriptedControllers)
        scripted = nullptr;
}

// Replaces the source of the orientation for all readings; null brings back the default.
void SetContentOrientationQuery(int32_t (*query)())
{
    iPhoneSensorsCpp::s_OrientationQuery = query;
}

// Returns to the state before the first start and the first update. The shared buttons need no
// clearing, because the next update runs InitGameControllers again and refills them.
void ResetSensorsAndControllers()
{
    using namespace iPhoneSensorsCpp;
    s_Manager.reset();
    s_GyroEnabled = false;
    s_OrientationQuery = nullptr;
    s_ControllerClass = nullptr;
    s_ControllersInitialised = false;
    SetControllerNamesQuery(nullptr);
    GCController::DisconnectAll();
    for (GCController*& scripted : s_ScriptedControllers)
        scripted = nullptr;
    for (uint8_t& flag : s_PauseFlags)
        flag = 0;
    const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        s_PreviousAttitude[i] = rest[i];
    s_PreviousTime = 0.0;
}
