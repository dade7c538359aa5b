#pragma once
// QuarnEngine.Input: what script code reads of the frame's input: keys and mouse buttons by code,
// virtual axes and buttons by name, the mouse (on this touch device simulated from the touches),
// the frame's touches, text composition and the device orientation. Every member asks the engine
// through a native; nothing is cached between calls. Main thread.
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Key codes 1..669 of the input manager; 0 is no key. Named here are the keys game code commonly
// asks for; any other code in range may be passed as its number.
enum class KeyCode : int32_t
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Digit0 = 48,
    Digit1 = 49,
    Digit2 = 50,
    Digit3 = 51,
    Digit4 = 52,
    Digit5 = 53,
    Digit6 = 54,
    Digit7 = 55,
    Digit8 = 56,
    Digit9 = 57,
    A = 97,
    B = 98,
    C = 99,
    D = 100,
    E = 101,
    F = 102,
    G = 103,
    H = 104,
    I = 105,
    J = 106,
    K = 107,
    L = 108,
    M = 109,
    N = 110,
    O = 111,
    P = 112,
    Q = 113,
    R = 114,
    S = 115,
    T = 116,
    U = 117,
    V = 118,
    W = 119,
    X = 120,
    Y = 121,
    Z = 122,
    Delete = 127,
    KeypadEnter = 271,
    Up = 273,
    Down = 274,
    Right = 275,
    Left = 276,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2 = 283,
    F3 = 284,
    F4 = 285,
    F5 = 286,
    F6 = 287,
    F7 = 288,
    F8 = 289,
    F9 = 290,
    F10 = 291,
    F11 = 292,
    F12 = 293,
    RightShift = 303,
    LeftShift = 304,
    RightCtrl = 305,
    LeftCtrl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323, // mouse button n is Mouse0 + n, up to 6
    Mouse1 = 324,
    Mouse2 = 325,
    Mouse3 = 326,
    Mouse4 = 327,
    Mouse5 = 328,
    Mouse6 = 329,
};

// How text composition (input method editors) behaves; stored for the platform, passed unchanged.
enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

class Input : public System::Object
{
    SCRIPT_CLASS(Input, System::Object)

public:
    // Keys by code: held (or went down this frame), went down, went up. Code 0 is false; a code
    // outside 0..669 raises ArgumentException.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKeyInt(KeyCode key);
    static bool GetKeyDownInt(KeyCode key);
    static bool GetKeyUpInt(KeyCode key);

    // Virtual axes and buttons by name; a name no axis has reads 0 or false.
    static float GetAxis(ScriptRuntime::Ref<System::String> axisName);
    static float GetAxisRaw(ScriptRuntime::Ref<System::String> axisName);
    static bool GetButton(ScriptRuntime::Ref<System::String> buttonName);
    static bool GetButtonDown(ScriptRuntime::Ref<System::String> buttonName);
    static bool GetButtonUp(ScriptRuntime::Ref<System::String> buttonName);

    // Mouse buttons 0..6; others raise ArgumentException.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition(); // screen pixels, z = 0
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static void set_simulateMouseWithTouches(bool value);
    static bool get_anyKey();

    static ScriptRuntime::Ref<System::Array<System::String>> GetJoystickNames();

    // The frame's touches. An index outside 0..touchCount - 1 raises ArgumentException.
    static Touch GetTouch(int32_t index);
    static ScriptRuntime::Ref<System::Array<Touch>> get_touches(); // a new array on every call
    static int32_t get_touchCount();
    static bool get_touchSupported();
    static bool get_multiTouchEnabled();

    static IMECompositionMode get_imeCompositionMode();
    static void set_imeCompositionMode(IMECompositionMode value);
    static ScriptRuntime::Ref<System::String> get_compositionString();
    static Vector2 get_compositionCursorPos();
    static void set_compositionCursorPos(Vector2 value);
    static int32_t get_deviceOrientation();
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::KeyCode)
SCRIPT_ENUM(QuarnEngine::IMECompositionMode)
