/*
 * Forwards script queries about keys, axes, buttons, mouse, touches and text composition to engine
 * natives. A macro declares one static handle per native, and a member fetches the function
 * through its handle and calls it. Scalars and strings go in and come back directly, while
 * Vector2, Vector3 and Touch go through a pointer to a local that the native fills or reads. Enums
 * cross as 32-bit numbers. Arguments are not checked on this side, and the only state held here is
 * the handles.
 */
#include "ScriptAPI/Core/Input.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace InputCpp
{
using ScriptRuntime::InternalCall;
using namespace ScriptBindingTypes;

// One resolved native per binding, looked up by its signature text on first use.
#define QUARN_INPUT_NATIVE(name, parameters)                                                                           \
    constinit InternalCall<QuarnEngine_Input__##name> s_##name("QuarnEngine.Input::" #name parameters)

// For GetKeyInt the macro yields the variable s_GetKeyInt, typed by QuarnEngine_Input__GetKeyInt,
// and the text "QuarnEngine.Input::GetKeyInt(QuarnEngine.KeyCode)". The parameter text is part of
// the lookup key, so it has to spell the managed types exactly. constinit forces constant
// initialisation, so a handle is usable even from another file's static initialiser.
QUARN_INPUT_NATIVE(GetKeyInt, "(QuarnEngine.KeyCode)");
QUARN_INPUT_NATIVE(GetKeyDownInt, "(QuarnEngine.KeyCode)");
QUARN_INPUT_NATIVE(GetKeyUpInt, "(QuarnEngine.KeyCode)");
QUARN_INPUT_NATIVE(GetAxis, "(System.String)");
QUARN_INPUT_NATIVE(GetAxisRaw, "(System.String)");
QUARN_INPUT_NATIVE(GetButton, "(System.String)");
QUARN_INPUT_NATIVE(GetButtonDown, "(System.String)");
QUARN_INPUT_NATIVE(GetButtonUp, "(System.String)");
QUARN_INPUT_NATIVE(GetMouseButton, "(System.Int32)");
QUARN_INPUT_NATIVE(GetMouseButtonDown, "(System.Int32)");
QUARN_INPUT_NATIVE(GetMouseButtonUp, "(System.Int32)");
QUARN_INPUT_NATIVE(GetJoystickNames, "()");
// An "&" in the parameter text marks a value passed by address. Such natives return their result
// through that pointer, which comes after any ordinary arguments.
QUARN_INPUT_NATIVE(GetTouch_Injected, "(System.Int32,QuarnEngine.Touch&)");
QUARN_INPUT_NATIVE(get_touchCount, "()");
QUARN_INPUT_NATIVE(get_touchSupported, "()");
QUARN_INPUT_NATIVE(get_multiTouchEnabled, "()");
QUARN_INPUT_NATIVE(set_simulateMouseWithTouches, "(System.Boolean)");
QUARN_INPUT_NATIVE(get_mousePosition_Injected, "(QuarnEngine.Vector3&)");
QUARN_INPUT_NATIVE(get_mouseScrollDelta_Injected, "(QuarnEngine.Vector2&)");
QUARN_INPUT_NATIVE(get_mousePresent, "()");
QUARN_INPUT_NATIVE(get_anyKey, "()");
QUARN_INPUT_NATIVE(get_imeCompositionMode, "()");
QUARN_INPUT_NATIVE(set_imeCompositionMode, "(QuarnEngine.IMECompositionMode)");
QUARN_INPUT_NATIVE(get_compositionString, "()");
QUARN_INPUT_NATIVE(get_compositionCursorPos_Injected, "(QuarnEngine.Vector2&)");
QUARN_INPUT_NATIVE(set_compositionCursorPos_Injected, "(QuarnEngine.Vector2&)");
QUARN_INPUT_NATIVE(get_deviceOrientation, "()");

#undef QUARN_INPUT_NATIVE

// Value types cross to "_Injected" natives as pointers to their data, laid out as the engine's types.
::Touch* InputData(Touch& value)
{
    // Only the pointer's type changes, no field is converted. Touch and the engine's ::Touch must
    // therefore keep the same size and field order, and the pointer is good only as long as the
    // referenced variable lives.
    return reinterpret_cast<::Touch*>(&value);
}
Vector2f* InputData(Vector2& value)
{
    return reinterpret_cast<Vector2f*>(&value);
}
Vector3f* InputData(Vector3& value)
{
    return reinterpret_cast<Vector3f*>(&value);
}

// The enum's underlying type is int32_t, so codes without a named enumerator pass through
// unchanged: KeyCode 300 arrives as 300.
int32_t Code(KeyCode key)
{
    return static_cast<int32_t>(key);
}
} // namespace InputCpp

using namespace InputCpp;

bool Input::GetKeyInt(KeyCode key)
{
    return s_GetKeyInt.Get()(Code(key));
}

bool Input::GetKeyDownInt(KeyCode key)
{
    return s_GetKeyDownInt.Get()(Code(key));
}

bool Input::GetKeyUpInt(KeyCode key)
{
    return s_GetKeyUpInt.Get()(Code(key));
}

// Shares the native of GetKeyInt, so the two give the same answer; the down and up pairs below are
// built the same way.
bool Input::GetKey(KeyCode key)
{
    return GetKeyInt(key);
}

bool Input::GetKeyDown(KeyCode key)
{
    return GetKeyDownInt(key);
}

bool Input::GetKeyUp(KeyCode key)
{
    return GetKeyUpInt(key);
}

// The name is handed over as a raw object pointer, with no null or spelling check on this side.
float Input::GetAxis(ScriptRuntime::Ref<System::String> axisName)
{
    return s_GetAxis.Get()(axisName.Get());
}

float Input::GetAxisRaw(ScriptRuntime::Ref<System::String> axisName)
{
    return s_GetAxisRaw.Get()(axisName.Get());
}

bool Input::GetButton(ScriptRuntime::Ref<System::String> buttonName)
{
    return s_GetButton.Get()(buttonName.Get());
}

bool Input::GetButtonDown(ScriptRuntime::Ref<System::String> buttonName)
{
    return s_GetButtonDown.Get()(buttonName.Get());
}

bool Input::GetButtonUp(ScriptRuntime::Ref<System::String> buttonName)
{
    return s_GetButtonUp.Get()(buttonName.Get());
}

bool Input::GetMouseButton(int32_t button)
{
    return s_GetMouseButton.Get()(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown.Get()(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp.Get()(button);
}

Vector3 Input::get_mousePosition()
{
    // Zeroed first, so the result never holds indeterminate values, whatever the native writes.
    Vector3 result{};
    s_get_mousePosition_Injected.Get()(InputData(result));
    return result;
}

Vector2 Input::get_mouseScrollDelta()
{
    Vector2 result{};
    s_get_mouseScrollDelta_Injected.Get()(InputData(result));
    return result;
}

bool Input::get_mousePresent()
{
    return s_get_mousePresent.Get()();
}

void Input::set_simulateMouseWithTouches(bool value)
{
    s_set_simulateMouseWithTouches.Get()(value);
}

bool Input::get_anyKey()
{
    return s_get_anyKey.Get()();
}

ScriptRuntime::Ref<System::Array<System::String>> Input::GetJoystickNames()
{
    return ScriptRuntime::Ref<System::Array<System::String>>::FromObject(s_GetJoystickNames.Get()());
}

// The index goes to the native unchecked. It counts from 0, so with two touches the valid indices
// are 0 and 1.
Touch Input::GetTouch(int32_t index)
{
    Touch touch{};
    s_GetTouch_Injected.Get()(index, InputData(touch));
    return touch;
}

// Every touch is read afresh into a new array: callers that need one touch use GetTouch.
ScriptRuntime::Ref<System::Array<Touch>> Input::get_touches()
{
    // Read once, so that the array's length and the loop's bound agree. With no touches the loop
    // is skipped and the new array is returned with nothing written to it.
    const int32_t count = get_touchCount();
    ScriptRuntime::Ref<System::Array<Touch>> touches = System::Array<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh zeroed value per pass keeps one touch's fields from carrying over into the next.
        Touch touch{};
        s_GetTouch_Injected.Get()(i, InputData(touch));
        (*touches)[i] = touch;
    }
    return touches;
}

int32_t Input::get_touchCount()
{
    return s_get_touchCount.Get()();
}

bool Input::get_touchSupported()
{
    return s_get_touchSupported.Get()();
}

bool Input::get_multiTouchEnabled()
{
    return s_get_multiTouchEnabled.Get()();
}

IMECompositionMode Input::get_imeCompositionMode()
{
    // A plain renumbering-free cast: the engine's modes must use the same numbers as
    // IMECompositionMode.
    return static_cast<IMECompositionMode>(s_get_imeCompositionMode.Get()());
}

void Input::set_imeCompositionMode(IMECompositionMode value)
{
    s_set_imeCompositionMode.Get()(static_cast<int32_t>(value));
}

ScriptRuntime::Ref<System::String> Input::get_compositionString()
{
    return ScriptRuntime::Ref<System::String>(s_get_compositionString.Get()());
}

Vector2 Input::get_compositionCursorPos()
{
    Vector2 result{};
    s_get_compositionCursorPos_Injected.Get()(InputData(result));
    return result;
}

void Input::set_compositionCursorPos(Vector2 value)
{
    // The native takes an address even for a setter. It points at this function's own copy of the
    // argument, so the caller's vector cannot be changed through it.
    s_set_compositionCursorPos_Injected.Get()(InputData(value));
}

int32_t Input::get_deviceOrientation()
{
    // Handed out as the engine's bare number; no enum is applied to it here.
    return s_get_deviceOrientation.Get()();
}
} // namespace QuarnEngine
