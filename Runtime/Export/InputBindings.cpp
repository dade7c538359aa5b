// The natives of the script classes QuarnEngine.Input, QuarnEngine.Application (quitting) and
// QuarnEngine.GUIUtility (text-field input): they read and set the input manager. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/String.h"

namespace InputBindingsCpp
{
// The key codes scripts may name; 0 is "no key", which is never held.
constexpr int32_t kLastKeyCode = 669;
// Mouse buttons 0..6 map onto the key codes that follow kMouseButtonKeyCode.
constexpr int32_t kLastMouseButton = 6;

// False for "no key"; a code outside the key codes is the script's error.
bool IsValidKeyCode(int32_t key)
{
    if (key == 0)
        return false;
    if (key < 0 || key > kLastKeyCode)
        ScriptingRaiseArgumentException("Invalid KeyCode enum.");
    return true;
}

void CheckMouseButton(int32_t button)
{
    if (button < 0 || button > kLastMouseButton)
        ScriptingRaiseArgumentException("Invalid mouse button index.");
}

// A name no axis has is no error: axes read 0 and buttons false. Only a null name is refused.
core::string AxisName(ScriptingStringPtr name, const char* parameter)
{
    if (name == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException(parameter));
    return ScriptingStringToCoreString(name);
}
} // namespace InputBindingsCpp

namespace InputBindings
{
using namespace InputBindingsCpp;

bool GetKeyInt(int32_t key)
{
    return IsValidKeyCode(key) && GetInputManager().GetKey(key);
}

bool GetKeyDownInt(int32_t key)
{
    return IsValidKeyCode(key) && GetInputManager().GetKeyDown(key);
}

bool GetKeyUpInt(int32_t key)
{
    return IsValidKeyCode(key) && GetInputManager().GetKeyUp(key);
}

bool GetMouseButton(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButton(button);
}

bool GetMouseButtonDown(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButtonDown(button);
}

bool GetMouseButtonUp(int32_t button)
{
    CheckMouseButton(button);
    return GetInputManager().GetMouseButtonUp(button);
}

bool GetButton(ScriptingStringPtr buttonName)
{
    return GetInputManager().GetButton(AxisName(buttonName, "buttonName").c_str());
}

bool GetButtonDown(ScriptingStringPtr buttonName)
{
    return GetInputManager().GetButtonDown(AxisName(buttonName, "buttonName").c_str());
}

bool GetButtonUp(ScriptingStringPtr buttonName)
{
    return GetInputManager().GetButtonUp(AxisName(buttonName, "buttonName").c_str());
}

float GetAxis(ScriptingStringPtr axisName)
{
    return GetInputManager().GetAxis(AxisName(axisName, "axisName").c_str());
}

float GetAxisRaw(ScriptingStringPtr axisName)
{
    return GetInputManager().GetAxisRaw(AxisName(axisName, "axisName").c_str());
}

bool get_anyKey()
{
    return GetInputManager().GetAnyKey();
}

bool get_touchSupported()
{
    return GetInputManager().IsTouchSupported();
}

ScriptingStringPtr get_compositionString()
{
    return ScriptingStringNew(GetInputManager().GetCompositionString().c_str());
}

void get_compositionCursorPos_Injected(Vector2f* result)
{
    *result = GetInputManager().GetCompositionCursorPos();
}

void set_compositionCursorPos_Injected(const Vector2f* value)
{
    GetInputManager().SetCompositionCursorPos(*value);
}

// Scripts see the mouse position as a point of the screen plane: z is 0.
void get_mousePosition_Injected(Vector3f* result)
{
    const Vector2f& position = GetInputManager().GetMousePosition();
    *result = Vector3f(position.x, position.y, 0.0f);
}

void get_mouseScrollDelta_Injected(Vector2f* result)
{
    *result = GetInputManager().GetMouseScrollDelta();
}

int32_t get_imeCompositionMode()
{
    return GetInputManager().GetIMECompositionMode();
}

void set_imeCompositionMode(int32_t value)
{
    GetInputManager().SetIMECompositionMode(value);
}

void set_simulateMouseWithTouches(bool value)
{
    GetInputManager().SetSimulateMouseWithTouches(value);
}

int32_t get_touchCount()
{
    return static_cast<int32_t>(GetTouchCount());
}

// The frame's touch at the index, copied whole (the script-side Touch has the same 68 bytes).
void GetTouch_Injected(int32_t index, Touch* result)
{
    if (index < 0 || static_cast<uint32_t>(index) >= GetTouchCount())
        ScriptingRaiseArgumentException("Index out of bounds.");
    if (!GetTouch(static_cast<uint32_t>(index), *result))
        ScriptingRaiseArgumentException("Internal error.");
}

// One name per joystick slot, empty for a slot whose device is gone (so indices hold).
ScriptingArrayPtr GetJoystickNames()
{
    dynamic_array<core::string> names(kMemTempAlloc);
    CollectJoystickNames(names);
    const int32_t count = static_cast<int32_t>(names.size());
    // The core library's string class exists from the runtime's start, with or without a scripting manager.
    ScriptingClassPtr stringClass = ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::String);
    ScriptingArrayPtr array = ScriptingArrayNew(stringClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, static_cast<ScriptingObjectPtr>(ScriptingStringNew(names[i].c_str())));
    return array;
}

bool get_mousePresent()
{
    return IsMousePresent();
}

bool get_multiTouchEnabled()
{
    return IsMultiTouchEnabled();
}

int32_t get_deviceOrientation()
{
    return GetDeviceOrientation();
}
} // namespace InputBindings

namespace ApplicationBindings
{
// Both quit flags and the exit code; the player loop ends the process at the end of the frame.
void Quit(int32_t exitCode)
{
    GetInputManager().RequestQuit(exitCode);
}
} // namespace ApplicationBindings

namespace GUIUtilityBindings
{
void set_textFieldInput(bool value)
{
    GetInputManager().SetTextFieldInput(value);
}
} // namespace GUIUtilityBindings
