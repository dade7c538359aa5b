#pragma once
// Stands in for the platform's touch delivery on this headless host: a touch script, a text format of
// ours (its lines and rules: Classes/README.md), replays touches as the device's view would, the shown
// keyboard's typing, sensor samples, controllers connecting, and on a desktop the mouse, keys and pads.
// Touch positions are view points from the top left; mouse positions screen pixels from the bottom
// left, as scripts read them. Its lines come through the replay scripts' one reader (ScriptFile.h); a
// line that does not read, or breaks a touch's life, refuses the whole script with the file and line,
// so a half-read script never drives a run. Left out: gestures, multiple views and stylus angles.
// Main thread.
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

enum class TouchScriptKind : uint8_t
{
    Touch,
    Mouse,
    Key,
    Pad,
    Keyboard,
    Orient,
    Screen,
    Accel,
    Gyro,
    Motion,
    Controller,
};

// What a keyboard line does on the editor that is first responder (TextEditors.h), else on the shown
// scripted keyboard (Keyboard.h); done and cancel press the editor's toolbar items.
enum class KeyboardAction : uint8_t
{
    Type,
    Backspace,
    Return,
    Cancel,
    Done,
};
// The longest text one keyboard line types, in bytes.
constexpr size_t kKeyboardLineTextCapacity = 64;

// The pad record's controls, in the order of their names (kPadControlNames): each names one element of
// the game controller a pad line drives (the shell's mapping: Classes/README.md).
enum class PadControl : uint8_t
{
    LeftStickX,
    LeftStickY,
    RightStickX,
    RightStickY,
    LeftTrigger,
    RightTrigger,
    DPadX,
    DPadY,
    Button0, // Button0 + n is button n, up to 8
};
constexpr int32_t kPadControlCount = 17;
constexpr int32_t kPadCount = 4;
// Controller lines and pad lines name the game controllers 0 to 3 (pad n is controller n).
constexpr int32_t kControllerCount = 4;
// A motion line's numbers: gravity, user acceleration and rotation rate, three each.
constexpr int32_t kMotionValueCount = 9;
extern const char* const kPadControlNames[kPadControlCount];

struct TouchScriptEvent
{
    double time = 0.0;
    TouchScriptKind kind = TouchScriptKind::Touch;
    uint32_t touch = 0;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
    float x = 0.0f;
    float y = 0.0f;
    int32_t tapCount = 1;
    float force = 0.0f;
    // Mouse lines: x and y above, these; key lines: code and down; pad lines: pad, control, value.
    bool mouseButtons[3] = {false, false, false};
    float scroll = 0.0f;
    int32_t keyCode = 0;
    bool down = false;
    int32_t pad = 0;
    PadControl control = PadControl::LeftStickX;
    float value = 0.0f;
    // Keyboard lines: the action and, for typing, the characters (UTF-8, zero-terminated).
    KeyboardAction keyboardAction = KeyboardAction::Type;
    char text[kKeyboardLineTextCapacity] = {};
    // Orient lines: the device orientation, 1 to 6.
    int32_t orientation = 0;
    // Screen lines: connect an external screen of screenWidth x screenHeight pixels, or disconnect the
    // screenNumber-th external screen (from 1, in the order they connected; none such: nothing).
    bool screenConnect = false;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t screenNumber = 0;
    // Accel and gyro lines: the first three; motion lines: all nine.
    float values[kMotionValueCount] = {};
    // Controller lines: the controller (in pad), connect or disconnect, the profile and the vendor (in
    // text; empty when not given).
    bool connect = false;
    bool extended = false;
};

// What a controller line does.
struct ScriptedController
{
    int32_t number = 0;
    bool connect = false;
    bool extended = false;
    const char* vendor = "";
};

// The shell's touch callback the script drives (the view's began, moved, ended and cancelled
// callbacks are one function on this platform).
using TouchScriptDelivery = void (*)(const PlatformTouch* touches, uint32_t count, const PlatformTouch* allTouches,
                                     uint32_t allCount);

struct ScriptedMouse
{
    float x = 0.0f;
    float y = 0.0f;
    bool buttons[3] = {false, false, false}; // left, right, middle
    float scroll = 0.0f;
};

// One callback per kind of line; a kind without a callback is read and skipped. The touch callback
// takes each group of touch lines sharing a time; the others take one line each, in file order.
struct TouchScriptDeliveries
{
    TouchScriptDelivery touches = nullptr;
    void (*mouse)(const ScriptedMouse& mouse) = nullptr;
    void (*key)(int32_t keyCode, bool down) = nullptr;
    void (*pad)(int32_t pad, PadControl control, float value) = nullptr;
    // After an orient line has set the device profile's orientation (which it does with or without
    // this callback): the shell starts a rotation when the game rotates automatically.
    void (*orient)(int32_t orientation) = nullptr;
    // The sensors' samples at the line's time (seconds), and the controllers' connections.
    void (*accel)(const float values[3], double time) = nullptr;
    void (*gyro)(const float values[3], double time) = nullptr;
    void (*motion)(const float values[kMotionValueCount], double time) = nullptr;
    void (*controller)(const ScriptedController& controller) = nullptr;
};

bool ParseTouchScript(const char* text, size_t size, const char* sourceName, dynamic_array<TouchScriptEvent>& out);

class TouchScriptPlayer
{
public:
    TouchScriptPlayer() : m_Events(kMemInput), m_Live(kMemInput), m_Batch(kMemInput), m_All(kMemInput) {}

    bool LoadFile(const char* path);
    bool LoadText(const char* text, size_t size, const char* sourceName);

    // Delivers, in order, every event still undelivered whose time is at most `seconds`: one touch
    // call per group of touch lines sharing a time, one call per other line. Returns the number of
    // events delivered.
    size_t DeliverUntil(double seconds, const TouchScriptDeliveries& deliver);
    bool IsFinished() const { return m_Next >= m_Events.size(); }
    size_t GetEventCount() const { return m_Events.size(); }
    // Forgets the script and gives its lists' memory back: the player's shut-down calls it while the
    // memory manager still serves that memory (it ignores releases after its own shutdown).
    void Unload();

private:
    void DeliverTouches(double time, TouchScriptDelivery deliver, size_t& delivered);
    static void DeliverOther(const TouchScriptEvent& event, const TouchScriptDeliveries& deliver);
    static void ActOnKeyboard(const TouchScriptEvent& event);
    static void ActOnScreens(const TouchScriptEvent& event);

    dynamic_array<TouchScriptEvent> m_Events;
    size_t m_Next = 0;
    dynamic_array<PlatformTouch> m_Live; // touches down, as last reported
    dynamic_array<PlatformTouch> m_Batch;
    dynamic_array<PlatformTouch> m_All;
};
