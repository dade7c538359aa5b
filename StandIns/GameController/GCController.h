#pragma once
// Stands in for the platform's game-controller framework on this headless host: the connected
// controllers, each with a basic or extended gamepad profile whose elements hold their values, a pause
// handler, optional motion, a vendor name and attachment; connect and disconnect notifications on the
// default centre. Each profile has a value-changed handler, called with the profile and the element the
// host changed. The host (a touch script's controller lines, a test) connects controllers, sets
// elements and presses pause; the class is found at the framework's path ("loaded by path"). Left out:
// micro gamepads, player indices, haptics, battery and light.
// Threads: main thread; a pause press and a change call their handlers on the main thread too.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>

constexpr const char* kGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";
constexpr const char* kGCControllerClassName = "GCController";
constexpr const char* kGCControllerDidConnectNotification = "GCControllerDidConnectNotification";
constexpr const char* kGCControllerDidDisconnectNotification = "GCControllerDidDisconnectNotification";

// What a value-changed handler names: a button or a direction pad (a thumbstick is a direction pad).
// Its address is its identity.
struct GCControllerElement
{
};

struct GCControllerButtonInput : GCControllerElement
{
    float value = 0.0f;
    bool isPressed = false;
    // The host's press: a value above the press threshold (0.5 of an analog button) is pressed.
    void Set(float newValue);
};

struct GCControllerAxisInput
{
    float value = 0.0f;
};

struct GCControllerDirectionPad : GCControllerElement
{
    GCControllerAxisInput xAxis;
    GCControllerAxisInput yAxis;
    GCControllerButtonInput up;
    GCControllerButtonInput down;
    GCControllerButtonInput left;
    GCControllerButtonInput right;
    // The host moves the pad: the axes and, from their signs, the four directions.
    void Set(float x, float y);
};

struct GCGamepad;
struct GCExtendedGamepad;
using GCGamepadValueChangedHandler = std::function<void(GCGamepad& gamepad, GCControllerElement& element)>;
using GCExtendedGamepadValueChangedHandler =
    std::function<void(GCExtendedGamepad& gamepad, GCControllerElement& element)>;

struct GCGamepad
{
    GCGamepadValueChangedHandler valueChangedHandler;
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA;
    GCControllerButtonInput buttonB;
    GCControllerButtonInput buttonX;
    GCControllerButtonInput buttonY;
    GCControllerButtonInput leftShoulder;
    GCControllerButtonInput rightShoulder;
};

struct GCExtendedGamepad : GCGamepad
{
    GCExtendedGamepadValueChangedHandler extendedValueChangedHandler;
    // The thumbstick buttons, which not every extended controller has (null then).
    GCControllerButtonInput* leftThumbstickButton() { return m_HasThumbstickButtons ? &m_LeftThumbstickButton : nullptr; }
    GCControllerButtonInput* rightThumbstickButton() { return m_HasThumbstickButtons ? &m_RightThumbstickButton : nullptr; }
    GCControllerButtonInput m_LeftThumbstickButton;
    GCControllerButtonInput m_RightThumbstickButton;
    bool m_HasThumbstickButtons = false;
    GCControllerDirectionPad leftThumbstick;
    GCControllerDirectionPad rightThumbstick;
    GCControllerButtonInput leftTrigger;
    GCControllerButtonInput rightTrigger;
};

struct GCVector3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct GCMotion
{
    GCVector3 gravity;
    GCVector3 userAcceleration;
    GCVector3 rotationRate;
    // x, y, z, w
    double attitude[4] = {0.0, 0.0, 0.0, 1.0};
    bool hasAttitudeAndRotationRate = true;
};

enum class GCProfileKind
{
    None,
    Basic,
    Extended,
};

class GCController
{
public:
    using PausedHandler = std::function<void(GCController& controller)>;

    // The connected controllers, in connection order.
    static const dynamic_array<GCController*>& controllers();

    // Null when the controller lacks the profile: a basic controller has only gamepad(); an extended
    // one answers both, gamepad() being the extended profile's basic part.
    GCGamepad* gamepad();
    GCExtendedGamepad* extendedGamepad();
    GCMotion* motion() { return m_HasMotion ? &m_Motion : nullptr; }
    const char* vendorName() const { return m_VendorName.c_str(); }
    bool isAttachedToDevice() const { return m_Attached; }
    const PausedHandler& controllerPausedHandler() const { return m_PausedHandler; }
    void setControllerPausedHandler(PausedHandler handler) { m_PausedHandler = std::move(handler); }

    // The host's side. A new controller joins the end of the list and the connect notification is
    // posted with it as the object.
    static GCController& Connect(GCProfileKind profile, const char* vendorName, bool attached = false,
                                 bool withMotion = false);
    // Leaves the list (later controllers move up), the disconnect notification is posted, then it is freed.
    static void Disconnect(GCController& controller);
    // Every controller leaves, and the list gives its memory back: the host's shut-down calls it while
    // the memory manager still serves that memory (it ignores releases after its own shutdown).
    static void DisconnectAll();
    // The pause button: calls the pause handler, when one is set.
    void PressPause();
    // After the host set an element of this controller's profile: the extended profile's handler, then
    // the basic one's, each when set.
    void ReportValueChanged(GCControllerElement& element);
    // The host gives an extended controller its thumbstick buttons.
    void SetHasThumbstickButtons(bool has) { m_Pad.m_HasThumbstickButtons = has; }

private:
    GCController() = default;

    GCProfileKind m_Profile = GCProfileKind::None;
    GCExtendedGamepad m_Pad;
    GCMotion m_Motion;
    bool m_HasMotion = false;
    bool m_Attached = false;
    core::string m_VendorName{kMemUtility};
    PausedHandler m_PausedHandler;
};

// The framework's class object the shell finds at run time.
struct GCControllerClass
{
    const dynamic_array<GCController*>& (*controllers)();
};
// The framework at the path and the class by its name; null for another path or name, or while the
// host has the framework missing.
const GCControllerClass* LookUpGameControllerClass(const char* frameworkPath, const char* className);
// Tests: a device without the framework.
void SetGameControllerFrameworkPresent(bool present);
