/*
 * Writes a debug log line for each input event it receives, and one each on enabling and
 * disabling. Enabling registers the object as a listener with InputSettings and disabling
 * unregisters it, so the handlers serve the time in between. They build their text from shared
 * helpers that turn numbers and enum values into UTF-8, and everything ends in Line, the one place
 * that calls the log.
 */
#include "Libraries/Plugins/Input/InputEventLogger.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace OstrevanPlugins
{
namespace InputEventLoggerCpp
{
using OstrevanAudio::ButtonPhase;
using OstrevanAudio::DPadDirection;

// Boxing first means the script runtime's ToString formats the number, not the C++ library. T must
// be a type that Box accepts.
template <class T> std::string Plain(T value)
{
    return ScriptRuntime::Box(value)->ToString()->ToUtf8();
}

// F3 keeps three decimals, so 0.5 is logged as 0.500.
std::string Fixed(float value)
{
    return ScriptRuntime::FormatValueToUtf8(ScriptRuntime::Box(value).Get(), "F3");
}

// The names are picked by numeric value, so their order must match the enum. A value past the
// table is logged as its number, 3 as "3"; a negative one becomes a huge size_t and takes the same
// path.
std::string Named(ButtonPhase phase)
{
    static const char* const kNames[] = {"Down", "Held", "Up"};
    const auto index = static_cast<size_t>(phase);
    return index < std::size(kNames) ? kNames[index] : Plain(static_cast<int32_t>(phase));
}

std::string Named(DPadDirection direction)
{
    static const char* const kNames[] = {"Left", "Up", "Right", "Down"};
    const auto index = static_cast<size_t>(direction);
    return index < std::size(kNames) ? kNames[index] : Plain(static_cast<int32_t>(direction));
}

void Line(const std::string& text)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(text));
}

// Player 0 with (0.5, -1) on the left stick reads "Left stick, player 0 x 0.500 y -1.000".
void StickLine(const char* prefix, int32_t player, QuarnEngine::Vector2 value)
{
    Line(prefix + Plain(player) + " x " + Fixed(value.x) + " y " + Fixed(value.y));
}

void ButtonLine(const char* prefix, int32_t player, ButtonPhase phase)
{
    Line(prefix + Plain(player) + Named(phase));
}
} // namespace InputEventLoggerCpp

using namespace InputEventLoggerCpp;

// The line is logged before registering, so it precedes any event line that registration might
// bring.
void InputEventLogger::OnEnable()
{
    Line(kEnabledLine);
    OstrevanAudio::InputSettings::RegisterListener(Ref<System::Object>(this));
}

// Passes the same object that OnEnable registered, which is what pairs the two calls.
void InputEventLogger::OnDisable()
{
    Line(kDisabledLine);
    OstrevanAudio::InputSettings::UnregisterListener(Ref<System::Object>(this));
}

void InputEventLogger::OnLeftStick(int32_t player, QuarnEngine::Vector2 value)
{
    StickLine("Left stick, player ", player, value);
}

void InputEventLogger::OnRightStick(int32_t player, QuarnEngine::Vector2 value)
{
    StickLine("Right stick, player ", player, value);
}

void InputEventLogger::OnDPad(int32_t player, QuarnEngine::Vector2 value)
{
    StickLine("D-pad, player ", player, value);
}

void InputEventLogger::OnDPadDirection(int32_t player, DPadDirection direction, ButtonPhase phase)
{
    // Direction comes before phase, and both can be "Down" or "Up": "Down Up" means the down
    // direction was released.
    Line("D-pad direction, player " + Plain(player) + ": " + Named(direction) + " " + Named(phase));
}

void InputEventLogger::OnLeftTrigger(int32_t player, float value)
{
    Line("Left trigger, player " + Plain(player) + ": " + Plain(value));
}

void InputEventLogger::OnRightTrigger(int32_t player, float value)
{
    Line("Right trigger, player " + Plain(player) + ": " + Plain(value));
}

// The argument is pasted into the method name and also turned into text, so 4 defines OnButton4
// with the prefix "Button 4, player ". It must be a bare number, and a further button needs both a
// use here and a declaration in the class.
#define QUARN_INPUT_LOGGER_BUTTON(n)                                                                                   \
    void InputEventLogger::OnButton##n(int32_t player, ButtonPhase phase)                                              \
    {                                                                                                                  \
        ButtonLine("Button " #n ", player ", player, phase);                                                           \
    }
QUARN_INPUT_LOGGER_BUTTON(4)
QUARN_INPUT_LOGGER_BUTTON(5)
QUARN_INPUT_LOGGER_BUTTON(0)
QUARN_INPUT_LOGGER_BUTTON(1)
QUARN_INPUT_LOGGER_BUTTON(2)
QUARN_INPUT_LOGGER_BUTTON(3)
QUARN_INPUT_LOGGER_BUTTON(6)
QUARN_INPUT_LOGGER_BUTTON(7)
QUARN_INPUT_LOGGER_BUTTON(8)
QUARN_INPUT_LOGGER_BUTTON(9)
#undef QUARN_INPUT_LOGGER_BUTTON

void InputEventLogger::OnKeyboardAxis(Ref<System::String> axis, float value)
{
    // A null name is logged as empty text, since calling ToUtf8 through it would fail.
    Line("Keyboard axis " + (axis ? axis->ToUtf8() : std::string()) + " = " + Plain(value));
}

void InputEventLogger::OnKeyboardButton(Ref<System::String> button, ButtonPhase phase)
{
    Line("Keyboard button " + (button ? button->ToUtf8() : std::string()) + ": " + Named(phase));
}

void InputEventLogger::OnMouseMove(QuarnEngine::Vector2 position)
{
    // Logged in the plain format, not cut to three decimals as the stick values are.
    Line("Mouse at " + Plain(position.x) + ", " + Plain(position.y));
}

void InputEventLogger::OnMouseLeftButton(ButtonPhase phase)
{
    Line("Mouse left button " + Named(phase));
}

void InputEventLogger::OnMouseRightButton(ButtonPhase phase)
{
    Line("Mouse right button " + Named(phase));
}

void InputEventLogger::OnMouseMiddleButton(ButtonPhase phase)
{
    Line("Mouse middle button " + Named(phase));
}

void InputEventLogger::OnMouseScroll(float value)
{
    Line("Mouse scroll " + Plain(value));
}
} // namespace OstrevanPlugins
