/*
 * Takes touches, keys, joystick axes and device orientation from the platform and passes them on
 * to the engine's input. Two receivers exist side by side: the new input system, reached through
 * function pointers that may be null, and the old input manager, which can be switched off. With
 * the old one on, touches are recorded as they arrive and processed once a frame by
 * ProcessTouchesForFrame; with it off, they become GUI mouse events at once. StartInput sets that
 * switch, and the touch, key and frame functions consult it.
 */
#include "PlatformDependent/PlatformInput/PlatformInput.h"

#include "PlatformDependent/iPhonePlayer/MotionInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace PlatformInputCpp
{
bool s_MultiTouchEnabled = true;
// Empty until SetNewInputForwarding is called; each pointer is checked before use, so either one
// may be left null.
NewInputForwarding s_NewInput;
int32_t s_DeviceOrientation = 0;
constexpr int32_t kLastDeviceOrientation = 6; // face down

// The old input manager is off: each touch becomes one GUI mouse event for display 0, positioned
// from the top left.
void QueueTouchesAsGUIEvents(const PlatformTouch* touches, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PlatformTouch& touch = touches[i];
        InputEvent event(0);
        switch (touch.phase)
        {
        case TouchPhase::Began:
            event.type = InputEventType::MouseDown;
            event.clickCount = 1;
            break;
        case TouchPhase::Moved:
            event.type = InputEventType::MouseDrag;
            break;
        case TouchPhase::Ended:
        // A cancelled touch also releases the button, so the GUI is not left with a press that
        // never ends.
        case TouchPhase::Canceled:
            event.type = InputEventType::MouseUp;
            event.clickCount = 1;
            break;
        default:
            // Other phases, such as a finger that rests, queue no event.
            continue;
        }
        float x, y;
        ConvertViewPointToScreen(touch.locationX, touch.locationY, x, y);
        event.mousePosition.x = x;
        // Flips the vertical axis: on a screen 1000 high, a converted y of 300 becomes 700.
        event.mousePosition.y = GetTouchScreenHeight() - y;
        event.button = 0;
        // The measured force is used for a stylus or on a device with force touch; other touches
        // report a full 1.0.
        event.pressure = touch.type == TouchType::Stylus || IsForceTouchAvailable() ? touch.force : 1.0f;
        GetGUIEventManager().QueueEvent(event);
    }
}

void HandleTouches(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount)
{
    // Forwarded before the switch is looked at, so the new input system gets touches whether the
    // old manager is on or off.
    if (s_NewInput.touches != nullptr)
        s_NewInput.touches(touches, count);
    if (!IsLegacyTouchEnabled())
        QueueTouchesAsGUIEvents(touches, count);
    else
        RecordTouches(touches, count, allTouches, allCount);
}
} // namespace PlatformInputCpp

// The four entry points do the same work: what happened to a touch is read from its own phase, not
// from the function called.
void QuarnTouchesBegan(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount)
{
    PlatformInputCpp::HandleTouches(touches, count, allTouches, allCount);
}

void QuarnTouchesMoved(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount)
{
    PlatformInputCpp::HandleTouches(touches, count, allTouches, allCount);
}

void QuarnTouchesEnded(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches, uint32_t allCount)
{
    PlatformInputCpp::HandleTouches(touches, count, allTouches, allCount);
}

void QuarnTouchesCancelled(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches,
                           uint32_t allCount)
{
    PlatformInputCpp::HandleTouches(touches, count, allTouches, allCount);
}

void StartInput(bool disableOldInputManagerSupport)
{
    // Set first; the clearing below is needed only when the old manager will be fed, and drops
    // touches and acceleration events left from an earlier run.
    SetLegacyTouchEnabled(!disableOldInputManagerSupport);
    if (!disableOldInputManagerSupport)
    {
        ResetTouchInput();
        ClearAccelerationEvents();
    }
}

void StopInput()
{
    // Clears the input state but leaves the switch as StartInput set it.
    if (IsLegacyTouchEnabled())
    {
        ResetTouchInput();
        ClearAccelerationEvents();
    }
}

void ProcessTouchesForFrame()
{
    if (!IsLegacyTouchEnabled())
        return;
    // The touch table is brought up to date first, so the simulated mouse follows this frame's
    // touches.
    ProcessTouchTable();
    if (InputManager* input = GetInputManagerPtr())
        input->SimulateMouseWithTouches(0);
}

// Updates the key's state, queues a GUI key event and, on a press of a typing key, adds to the
// frame's input text. Codes outside 0 to kKeyCodeCount - 1 are dropped.
void SetKeyState(int32_t keyCode, bool pressed)
{
    InputManager* input = GetInputManagerPtr();
    // With the old input manager switched off, keys reach only the new input system.
    if (input == nullptr || keyCode < 0 || keyCode >= kKeyCodeCount || !IsLegacyTouchEnabled())
        return;
    input->SetKeyState(keyCode, pressed);
    // Codes 1 to 127 type a character: the key's one-character name where it has one ("a" for the
    // A key), else the code itself.
    const bool typesCharacter = keyCode >= 1 && keyCode <= 127;
    // Stays 0 for keys that type nothing; their events carry the key code alone.
    uint16_t character = 0;
    if (typesCharacter)
    {
        const core::string name = KeyToString(keyCode);
        // A key named "a" gives 97; a key with code 13 and a longer name gives 13. The cast
        // through unsigned char keeps a high byte from turning into a large value by sign
        // extension.
        character = name.size() == 1 ? static_cast<uint16_t>(static_cast<unsigned char>(name[0]))
                                     : static_cast<uint16_t>(keyCode);
    }
    InputEvent event(0);
    event.type = pressed ? InputEventType::KeyDown : InputEventType::KeyUp;
    event.keyCode = keyCode;
    event.character = character;
    GetGUIEventManager().QueueEvent(event);
    // Only on the press, so that the release does not type the character a second time.
    if (pressed && typesCharacter)
        input->AppendInputCharacter(static_cast<char>(keyCode));
}

void ReportKey(int32_t keyCode, bool pressed)
{
    // May return early, for instance with the old manager off; the key is still forwarded below,
    // without the range check.
    SetKeyState(keyCode, pressed);
    if (PlatformInputCpp::s_NewInput.key != nullptr)
        PlatformInputCpp::s_NewInput.key(keyCode, pressed);
}

void SetNewInputForwarding(const NewInputForwarding& forwarding)
{
    PlatformInputCpp::s_NewInput = forwarding;
}

void SetJoystickPosition(int32_t joystickNumber, int32_t axis, float value)
{
    // Row 0 is the manager's combination of all joysticks, not a controller of its own.
    if (joystickNumber < 1)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystickNumber, axis, value);
}

bool IsMousePresent()
{
    return GetDeviceProfile().desktop;
}

bool IsMultiTouchEnabled()
{
    return PlatformInputCpp::s_MultiTouchEnabled;
}

void SetMultiTouchEnabled(bool enabled)
{
    PlatformInputCpp::s_MultiTouchEnabled = enabled;
}

int32_t GetDeviceOrientation()
{
    return PlatformInputCpp::s_DeviceOrientation;
}

void SetDeviceOrientation(int32_t orientation)
{
    // Values from 0 to 6 are kept; anything else, such as -1 or 7, is stored as 0, the same value
    // as before the first report.
    const bool known = orientation >= 0 && orientation <= PlatformInputCpp::kLastDeviceOrientation;
    PlatformInputCpp::s_DeviceOrientation = known ? orientation : 0;
}
