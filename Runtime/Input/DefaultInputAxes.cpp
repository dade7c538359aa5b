// The axis list a new input manager starts with (keyboard, mouse and joystick axes for movement,
// fire, jump, mouse look and scrolling), and the Submit and Cancel axes of the GUI.
#include "Runtime/Input/InputManager.h"

namespace DefaultInputAxesCpp
{
struct AxisDefaults
{
    const char* name;
    InputAxisType type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

constexpr InputAxisType kKey = InputAxisType::KeyOrMouseButton;
constexpr InputAxisType kMouse = InputAxisType::MouseMovement;
constexpr InputAxisType kJoystick = InputAxisType::JoystickAxis;

// Key axes: fire and jump buttons jump straight to 1 and back (gravity and sensitivity 1000);
// movement keys ramp in a third of a second and snap back when reversed.
constexpr AxisDefaults kDefaultAxes[] = {
    {"Horizontal", kKey, "right", "left", "d", "a", 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Vertical", kKey, "up", "down", "w", "s", 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Fire1", kKey, "left ctrl", "", "mouse 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", kKey, "left alt", "", "mouse 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", kKey, "left shift", "", "mouse 2", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", kKey, "space", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Mouse X", kMouse, "", "", "", "", 0, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse Y", kMouse, "", "", "", "", 1, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse ScrollWheel", kMouse, "", "", "", "", 2, 0.0f, 0.0f, 0.1f, false, false},
    {"Horizontal", kJoystick, "", "", "", "", 0, 0.0f, 0.19f, 1.0f, false, false},
    {"Vertical", kJoystick, "", "", "", "", 1, 0.0f, 0.19f, 1.0f, false, true},
    {"Fire1", kKey, "joystick button 0", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", kKey, "joystick button 1", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", kKey, "joystick button 2", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", kKey, "joystick button 3", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

constexpr AxisDefaults kSubmitCancelAxes[] = {
    {"Submit", kKey, "return", "", "joystick button 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", kKey, "enter", "", "space", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Cancel", kKey, "escape", "", "joystick button 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

// The pad axes read a game controller's joystick axes and buttons by the platform's numbers: y axes
// point down there, so the sticks' y axes read inverted (up positive); each d-pad direction is an axis
// of its own, two axes of one name giving a direction's pair (the larger magnitude wins); the right
// trigger reads inverted as the input-state layer expects. Sticks and triggers over all joysticks,
// buttons of joystick 1.
constexpr AxisDefaults kPadAxes[] = {
    {"Pad Left X", kJoystick, "", "", "", "", 0, 0.0f, 0.0f, 1.0f, false, false},
    {"Pad Left Y", kJoystick, "", "", "", "", 1, 0.0f, 0.0f, 1.0f, false, true},
    {"Pad Right X", kJoystick, "", "", "", "", 2, 0.0f, 0.0f, 1.0f, false, false},
    {"Pad Right Y", kJoystick, "", "", "", "", 3, 0.0f, 0.0f, 1.0f, false, true},
    {"Pad Left Trigger", kJoystick, "", "", "", "", 10, 0.0f, 0.0f, 1.0f, false, false},
    {"Pad Right Trigger", kJoystick, "", "", "", "", 11, 0.0f, 0.0f, 1.0f, false, true},
    {"Pad DPad X", kJoystick, "", "", "", "", 5, 0.0f, 0.0f, 1.0f, false, false},
    {"Pad DPad X", kJoystick, "", "", "", "", 7, 0.0f, 0.0f, 1.0f, false, true},
    {"Pad DPad Y", kJoystick, "", "", "", "", 4, 0.0f, 0.0f, 1.0f, false, false},
    {"Pad DPad Y", kJoystick, "", "", "", "", 6, 0.0f, 0.0f, 1.0f, false, true},
    {"Pad Button 0", kKey, "joystick 1 button 0", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 1", kKey, "joystick 1 button 14", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 2", kKey, "joystick 1 button 13", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 3", kKey, "joystick 1 button 15", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 4", kKey, "joystick 1 button 12", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 5", kKey, "joystick 1 button 8", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 6", kKey, "joystick 1 button 9", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 7", kKey, "joystick 1 button 10", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Pad Button 8", kKey, "joystick 1 button 11", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false},
};

void AppendAxis(InputManager& manager, const AxisDefaults& defaults)
{
    InputAxis& axis = manager.GetAxes().emplace_back(defaults.name);
    axis.type = static_cast<int32_t>(defaults.type);
    axis.positiveButton = StringToKey(defaults.positive);
    axis.negativeButton = StringToKey(defaults.negative);
    axis.altPositiveButton = StringToKey(defaults.altPositive);
    axis.altNegativeButton = StringToKey(defaults.altNegative);
    axis.axis = defaults.axis;
    axis.gravity = defaults.gravity;
    axis.dead = defaults.dead;
    axis.sensitivity = defaults.sensitivity;
    axis.snap = defaults.snap;
    axis.invert = defaults.invert;
}
} // namespace DefaultInputAxesCpp

void MakeDefaultAxes(InputManager& manager)
{
    using namespace DefaultInputAxesCpp;
    for (const AxisDefaults& defaults : kDefaultAxes)
        AppendAxis(manager, defaults);
    AppendSubmitCancelAxes(manager);
}

void AppendSubmitCancelAxes(InputManager& manager)
{
    using namespace DefaultInputAxesCpp;
    for (const AxisDefaults& defaults : kSubmitCancelAxes)
        AppendAxis(manager, defaults);
}

void AppendPadAxes(InputManager& manager)
{
    using namespace DefaultInputAxesCpp;
    for (const InputAxis& axis : manager.GetAxes())
    {
        if (axis.GetName() == kPadAxes[0].name)
            return;
    }
    for (const AxisDefaults& defaults : kPadAxes)
        AppendAxis(manager, defaults);
}
