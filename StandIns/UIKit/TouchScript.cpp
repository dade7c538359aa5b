#include "StandIns/UIKit/TouchScript.h"

#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/LogSink/Format.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/Keyboard.h"
#include "StandIns/UIKit/TextEditors.h"
#include "StandIns/UIKit/ScriptFile.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

namespace TouchScriptCpp
{
using Words = dynamic_array<std::string_view>;

template <class T> bool Parse(std::string_view word, T& value)
{
    const std::from_chars_result result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool ParseFinite(std::string_view word, double& value)
{
    return Parse(word, value) && std::isfinite(value);
}

enum class Option
{
    Tap,
    Type,
    Force,
    Unknown,
};
constexpr const char* kOptionNames[] = {"tap", "type", "force"};

Option FindOption(std::string_view name)
{
    for (size_t i = 0; i < std::size(kOptionNames); ++i)
    {
        if (name == kOptionNames[i])
            return static_cast<Option>(i);
    }
    return Option::Unknown;
}

bool ParseTime(std::string_view word, const ScriptLineReader& reader, double previousTime, double& time)
{
    if (!ParseFinite(word, time) || time < 0.0)
        return reader.Refuse("the time is not a number of seconds from 0 on");
    if (time < previousTime)
        return reader.Refuse("the time goes backwards");
    return true;
}

bool ParseBit(std::string_view word, bool& bit)
{
    uint32_t value;
    if (!Parse(word, value) || value > 1)
        return false;
    bit = value == 1;
    return true;
}

bool ParseMouseLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    if (words.size() != 8)
        return reader.Refuse("expected \"<seconds> mouse <x> <y> <left> <right> <middle> <scroll>\"");
    double x, y, scroll;
    if (!ParseFinite(words[2], x) || !ParseFinite(words[3], y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
        return reader.Refuse("the position is not two numbers within +-10000000");
    for (int i = 0; i < 3; ++i)
    {
        if (!ParseBit(words[4 + i], event.mouseButtons[i]))
            return reader.Refuse("a mouse button is not 0 (up) or 1 (down)");
    }
    if (!ParseFinite(words[7], scroll) || std::fabs(scroll) > 1e7)
        return reader.Refuse("the scroll is not a number within +-10000000");
    event.kind = TouchScriptKind::Mouse;
    event.x = static_cast<float>(x);
    event.y = static_cast<float>(y);
    event.scroll = static_cast<float>(scroll);
    return true;
}

bool ParseKeyLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    if (words.size() != 4)
        return reader.Refuse("expected \"<seconds> key <code> down|up\"");
    if (!Parse(words[2], event.keyCode) || event.keyCode < 0 || event.keyCode > 669)
        return reader.Refuse("the key is not a code from 0 to 669");
    if (words[3] == "down")
        event.down = true;
    else if (words[3] == "up")
        event.down = false;
    else
        return reader.Refuse("the key goes neither down nor up");
    event.kind = TouchScriptKind::Key;
    return true;
}

bool ParsePadLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    if (words.size() != 5)
        return reader.Refuse("expected \"<seconds> pad <pad> <control> <value>\"");
    if (!Parse(words[2], event.pad) || event.pad < 0 || event.pad >= kPadCount)
        return reader.Refuse("the pad is not one of 0 to 3");
    int32_t control = 0;
    while (control < kPadControlCount && words[3] != kPadControlNames[control])
        ++control;
    if (control == kPadControlCount)
        return reader.Refuse("unknown pad control (see the touch script's pad controls)");
    event.control = static_cast<PadControl>(control);
    double value;
    const bool isTrigger = event.control == PadControl::LeftTrigger || event.control == PadControl::RightTrigger;
    const bool isButton = control >= static_cast<int32_t>(PadControl::Button0);
    const double low = isTrigger || isButton ? 0.0 : -1.0;
    if (!ParseFinite(words[4], value) || value < low || value > 1.0)
        return reader.Refuse(isTrigger  ? "a trigger's value is not from 0 to 1"
                             : isButton ? "a button's value is not 0 (up) or 1 (down)"
                                        : "a stick's or d-pad's value is not from -1 to 1");
    event.kind = TouchScriptKind::Pad;
    event.value = static_cast<float>(value);
    return true;
}

// Typing takes one word: a line's words are split at white space.
bool ParseKeyboardLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    event.kind = TouchScriptKind::Keyboard;
    if (words.size() == 4 && words[2] == "type")
    {
        if (words[3].size() >= kKeyboardLineTextCapacity)
            return reader.Refuse("the typed text is longer than 63 bytes");
        event.keyboardAction = KeyboardAction::Type;
        std::memcpy(event.text, words[3].data(), words[3].size());
        event.text[words[3].size()] = '\0';
        return true;
    }
    struct Named
    {
        const char* word;
        KeyboardAction action;
    };
    static constexpr Named kActions[] = {{"backspace", KeyboardAction::Backspace},
                                         {"return", KeyboardAction::Return},
                                         {"cancel", KeyboardAction::Cancel},
                                         {"done", KeyboardAction::Done}};
    for (const Named& named : kActions)
        if (words.size() == 3 && words[2] == named.word)
        {
            event.keyboardAction = named.action;
            return true;
        }
    return reader.Refuse(
        "expected \"<seconds> keyboard type <text>\" or \"<seconds> keyboard backspace|return|cancel|done\"");
}

bool ParseOrientLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    event.kind = TouchScriptKind::Orient;
    if (words.size() != 3)
        return reader.Refuse("expected \"<seconds> orient <orientation>\"");
    if (!Parse(words[2], event.orientation) || event.orientation < 1 || event.orientation > 6)
        return reader.Refuse("the orientation is not one of 1 to 6");
    return true;
}

bool ParseScreenLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    constexpr int32_t kMaxScreenSide = 16384;
    event.kind = TouchScriptKind::Screen;
    if (words.size() == 5 && words[2] == "connect")
    {
        event.screenConnect = true;
        if (!Parse(words[3], event.screenWidth) || !Parse(words[4], event.screenHeight) || event.screenWidth < 1 ||
            event.screenHeight < 1 || event.screenWidth > kMaxScreenSide || event.screenHeight > kMaxScreenSide)
            return reader.Refuse("the screen's width and height are not whole numbers of 1 to 16384");
        return true;
    }
    if (words.size() == 4 && words[2] == "disconnect")
    {
        if (!Parse(words[3], event.screenNumber) || event.screenNumber < 1)
            return reader.Refuse("the screen number is not a whole number from 1");
        return true;
    }
    return reader.Refuse("expected \"<seconds> screen connect <width> <height>\" or \"<seconds> screen disconnect <n>\"");
}

// Accel and gyro lines take three numbers, motion lines nine.
bool ParseSensorLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    const bool motion = words[1] == "motion";
    event.kind = motion ? TouchScriptKind::Motion : words[1] == "accel" ? TouchScriptKind::Accel : TouchScriptKind::Gyro;
    const size_t count = motion ? kMotionValueCount : 3;
    if (words.size() != count + 2)
        return reader.Refuse(motion ? "expected \"<seconds> motion <gx> <gy> <gz> <ux> <uy> <uz> <rx> <ry> <rz>\""
                                    : "expected \"<seconds> accel|gyro <x> <y> <z>\"");
    for (size_t i = 0; i < count; ++i)
    {
        double value;
        if (!ParseFinite(words[i + 2], value) || std::fabs(value) > 1e7)
            return reader.Refuse("a sensor's value is not a number within +-10000000");
        event.values[i] = static_cast<float>(value);
    }
    return true;
}

bool ParseControllerLine(const Words& words, const ScriptLineReader& reader, TouchScriptEvent& event)
{
    event.kind = TouchScriptKind::Controller;
    constexpr const char* kForms =
        "expected \"<seconds> controller connect <n> basic|extended [vendor <text>]\" or \"<seconds> controller "
        "disconnect <n>\"";
    if (words.size() < 4 || (words[2] != "connect" && words[2] != "disconnect"))
        return reader.Refuse(kForms);
    event.connect = words[2] == "connect";
    if (!Parse(words[3], event.pad) || event.pad < 0 || event.pad >= kControllerCount)
        return reader.Refuse("the controller is not one of 0 to 3");
    if (!event.connect)
        return words.size() == 4 || reader.Refuse(kForms);
    if ((words.size() != 5 && words.size() != 7) || (words[4] != "basic" && words[4] != "extended") ||
        (words.size() == 7 && words[5] != "vendor"))
        return reader.Refuse(kForms);
    event.extended = words[4] == "extended";
    if (words.size() == 7)
    {
        if (words[6].size() >= kKeyboardLineTextCapacity)
            return reader.Refuse("the vendor's name is longer than 63 bytes");
        std::memcpy(event.text, words[6].data(), words[6].size());
        event.text[words[6].size()] = '\0';
    }
    return true;
}

bool ParseLine(const ScriptLineReader& reader, double previousTime, TouchScriptEvent& event)
{
    const Words& words = reader.GetWords();
    const size_t count = words.size();
    if (count >= 2 && !(words[1][0] >= '0' && words[1][0] <= '9') && words[1][0] != '-' && words[1][0] != '+')
    {
        using KindReader = bool (*)(const Words&, const ScriptLineReader&, TouchScriptEvent&);
        KindReader kindReader = words[1] == "mouse" ? &ParseMouseLine
                                : words[1] == "key" ? &ParseKeyLine
                                : words[1] == "pad" ? &ParsePadLine
                                : words[1] == "keyboard" ? &ParseKeyboardLine
                                : words[1] == "orient"   ? &ParseOrientLine
                                : words[1] == "screen"   ? &ParseScreenLine
                                : words[1] == "accel" || words[1] == "gyro" || words[1] == "motion" ? &ParseSensorLine
                                : words[1] == "controller" ? &ParseControllerLine
                                                           : nullptr;
        if (kindReader == nullptr)
            return reader.Refuse("unknown kind of line (a touch number, mouse, key, pad, keyboard, orient, screen, "
                                 "accel, gyro, motion or controller)");
        return ParseTime(words[0], reader, previousTime, event.time) && kindReader(words, reader, event);
    }
    if (count < 5 || count > 11 || (count - 5) % 2 != 0)
        return reader.Refuse("expected \"<seconds> <touch> <phase> <x> <y>\" and option pairs");
    double x, y;
    uint32_t phase;
    if (!ParseTime(words[0], reader, previousTime, event.time))
        return false;
    if (!Parse(words[1], event.touch) || event.touch == 0)
        return reader.Refuse("the touch is not a number from 1 to 4294967295");
    if (!Parse(words[2], phase) || phase > 4)
        return reader.Refuse("the phase is not one of 0 to 4");
    if (!ParseFinite(words[3], x) || !ParseFinite(words[4], y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
        return reader.Refuse("the position is not two numbers within +-10000000");
    event.phase = static_cast<TouchPhase>(phase);
    event.x = static_cast<float>(x);
    event.y = static_cast<float>(y);
    bool given[std::size(kOptionNames)] = {}; // a second value would silently win over the first
    for (size_t i = 5; i < count; i += 2)
    {
        const Option option = FindOption(words[i]);
        if (option == Option::Unknown)
            return reader.Refuse("unknown option (tap, type and force are known)");
        const size_t index = static_cast<size_t>(option);
        if (given[index])
            return reader.Refuse(Format("%s is given twice", kOptionNames[index]).c_str());
        given[index] = true;
        if (option == Option::Tap)
        {
            if (!Parse(words[i + 1], event.tapCount) || event.tapCount < 0)
                return reader.Refuse("tap is not a count from 0 on");
        }
        else if (option == Option::Type)
        {
            uint32_t type;
            if (!Parse(words[i + 1], type) || type > 2)
                return reader.Refuse("type is not 0, 1 or 2");
            event.type = static_cast<TouchType>(type);
        }
        else
        {
            double force;
            if (!ParseFinite(words[i + 1], force) || force < 0.0 || force > 1e6)
                return reader.Refuse("force is not a number from 0 on");
            event.force = static_cast<float>(force);
        }
    }
    return true;
}

// A touch begins only when it is not down, and every other phase needs it down; ended and cancelled
// lift it, so its identity may begin again. The player would otherwise hand the touch table a
// touch it never saw begin, or a second touch under one identity.
bool FollowsTheTouchsLife(const TouchScriptEvent& event, core::hash_set<uint32_t>& down, const ScriptLineReader& reader)
{
    const bool isDown = down.contains(event.touch);
    if (event.phase == TouchPhase::Began)
    {
        if (isDown)
            return reader.Refuse(Format("touch %u begins but is already down", event.touch).c_str());
        down.insert(event.touch);
        return true;
    }
    if (!isDown)
    {
        static const char* const kVerbs[] = {"begins", "moves", "is stationary", "ends", "is cancelled"};
        return reader.Refuse(
            Format("touch %u %s but is not down", event.touch, kVerbs[static_cast<int>(event.phase)]).c_str());
    }
    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled)
        down.erase(event.touch);
    return true;
}
} // namespace TouchScriptCpp

const char* const kPadControlNames[kPadControlCount] = {
    "leftx",   "lefty",   "rightx",  "righty",  "lefttrigger", "righttrigger", "dpadx",   "dpady",  "button0",
    "button1", "button2", "button3", "button4", "button5",     "button6",      "button7", "button8"};

bool ParseTouchScript(const char* text, size_t size, const char* sourceName, dynamic_array<TouchScriptEvent>& out)
{
    using namespace TouchScriptCpp;
    out.clear();
    double previousTime = 0.0;
    core::hash_set<uint32_t> down(kMemTempAlloc);
    ScriptLineReader reader(text, size, sourceName, "touch script");
    while (reader.NextLine())
    {
        if (reader.GetWords().empty())
            continue;
        TouchScriptEvent event;
        if (!ParseLine(reader, previousTime, event) ||
            (event.kind == TouchScriptKind::Touch && !FollowsTheTouchsLife(event, down, reader)))
        {
            out.clear();
            return false;
        }
        previousTime = event.time;
        out.push_back(event);
    }
    return true;
}

bool TouchScriptPlayer::LoadText(const char* text, size_t size, const char* sourceName)
{
    m_Next = 0;
    m_Live.clear();
    return ParseTouchScript(text, size, sourceName, m_Events);
}

bool TouchScriptPlayer::LoadFile(const char* path)
{
    core::string text(kMemTempAlloc);
    return ReadScriptFile(path, "touch script", text) && LoadText(text.c_str(), text.size(), path);
}

void TouchScriptPlayer::Unload()
{
    m_Events.clear_dealloc();
    m_Next = 0;
    m_Live.clear_dealloc();
    m_Batch.clear_dealloc();
    m_All.clear_dealloc();
}

size_t TouchScriptPlayer::DeliverUntil(double seconds, const TouchScriptDeliveries& deliver)
{
    size_t delivered = 0;
    while (m_Next < m_Events.size() && m_Events[m_Next].time <= seconds)
    {
        const TouchScriptEvent& event = m_Events[m_Next];
        if (event.kind == TouchScriptKind::Touch)
        {
            DeliverTouches(event.time, deliver.touches, delivered);
            continue;
        }
        DeliverOther(event, deliver);
        ++m_Next;
        ++delivered;
    }
    return delivered;
}

void TouchScriptPlayer::DeliverOther(const TouchScriptEvent& event, const TouchScriptDeliveries& deliver)
{
    if (event.kind == TouchScriptKind::Mouse && deliver.mouse != nullptr)
    {
        ScriptedMouse mouse;
        mouse.x = event.x;
        mouse.y = event.y;
        for (int i = 0; i < 3; ++i)
            mouse.buttons[i] = event.mouseButtons[i];
        mouse.scroll = event.scroll;
        deliver.mouse(mouse);
    }
    else if (event.kind == TouchScriptKind::Key && deliver.key != nullptr)
        deliver.key(event.keyCode, event.down);
    else if (event.kind == TouchScriptKind::Pad && deliver.pad != nullptr)
        deliver.pad(event.pad, event.control, event.value);
    else if (event.kind == TouchScriptKind::Keyboard)
        ActOnKeyboard(event);
    else if (event.kind == TouchScriptKind::Orient)
    {
        SetProfileDeviceOrientation(event.orientation);
        if (deliver.orient != nullptr)
            deliver.orient(event.orientation);
    }
    else if (event.kind == TouchScriptKind::Accel && deliver.accel != nullptr)
        deliver.accel(event.values, event.time);
    else if (event.kind == TouchScriptKind::Gyro && deliver.gyro != nullptr)
        deliver.gyro(event.values, event.time);
    else if (event.kind == TouchScriptKind::Motion && deliver.motion != nullptr)
        deliver.motion(event.values, event.time);
    else if (event.kind == TouchScriptKind::Controller && deliver.controller != nullptr)
        deliver.controller(ScriptedController{event.pad, event.connect, event.extended, event.text});
    else if (event.kind == TouchScriptKind::Screen)
        ActOnScreens(event);
}

// The screen list posts its notifications, which the shell's display table hears.
void TouchScriptPlayer::ActOnScreens(const TouchScriptEvent& event)
{
    if (event.screenConnect)
    {
        UIScreen::Connect(event.screenWidth, event.screenHeight);
        return;
    }
    const dynamic_array<UIScreen*> screens = UIScreen::Screens();
    if (static_cast<size_t>(event.screenNumber) < screens.size())
        UIScreen::Disconnect(screens[static_cast<size_t>(event.screenNumber)]);
}

namespace TouchScriptCpp
{
// The toolbar an editor shows with (its accessory, or the toolbar that carries it); null for none.
UIToolbar* ToolbarOf(UITextEditor& editor)
{
    if (auto* toolbar = dynamic_cast<UIToolbar*>(editor.inputAccessoryView))
        return toolbar;
    return dynamic_cast<UIToolbar*>(editor.Superview());
}

void ActOnEditor(UITextEditor& editor, const TouchScriptEvent& event)
{
    switch (event.keyboardAction)
    {
    case KeyboardAction::Type:
        editor.InsertText(core::string(event.text, kMemUtility));
        break;
    case KeyboardAction::Backspace:
        editor.DeleteBackward();
        break;
    case KeyboardAction::Return:
        editor.PressReturn();
        break;
    case KeyboardAction::Cancel:
    case KeyboardAction::Done:
        if (UIToolbar* toolbar = ToolbarOf(editor))
            toolbar->Press(event.keyboardAction == KeyboardAction::Done ? UIBarButtonKind::Done : UIBarButtonKind::Cancel);
        break;
    }
}
} // namespace TouchScriptCpp

// A line for a keyboard that is not shown does nothing, as typing does on a device without one.
void TouchScriptPlayer::ActOnKeyboard(const TouchScriptEvent& event)
{
    if (UITextEditor* editor = UITextEditor::FirstResponder())
    {
        TouchScriptCpp::ActOnEditor(*editor, event);
        return;
    }
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    if (keyboard == nullptr)
        return;
    switch (event.keyboardAction)
    {
    case KeyboardAction::Type:
        keyboard->Type(core::string(event.text, kMemUtility));
        break;
    case KeyboardAction::Backspace:
        keyboard->DeleteBackward();
        break;
    case KeyboardAction::Return:
        keyboard->PressReturn();
        break;
    case KeyboardAction::Cancel:
        keyboard->Cancel();
        break;
    case KeyboardAction::Done:
        keyboard->Done();
        break;
    }
}

// One platform event: the run of touch lines sharing the time (lines of other kinds end the run).
void TouchScriptPlayer::DeliverTouches(double time, TouchScriptDelivery deliver, size_t& delivered)
{
    m_Batch.clear();
    for (; m_Next < m_Events.size() && m_Events[m_Next].time == time && m_Events[m_Next].kind == TouchScriptKind::Touch;
         ++m_Next, ++delivered)
    {
        const TouchScriptEvent& event = m_Events[m_Next];
        PlatformTouch touch;
        touch.identity = event.touch;
        touch.phase = event.phase;
        touch.type = event.type;
        touch.locationX = touch.previousX = event.x;
        touch.locationY = touch.previousY = event.y;
        touch.timestamp = event.time;
        touch.tapCount = event.tapCount;
        touch.force = event.force;
        touch.maximumPossibleForce = event.force > 0.0f ? 1.0f : 0.0f;
        PlatformTouch* live = nullptr;
        for (PlatformTouch& candidate : m_Live)
        {
            if (candidate.identity == event.touch)
                live = &candidate;
        }
        if (live != nullptr && event.phase != TouchPhase::Began)
        {
            touch.previousX = live->locationX;
            touch.previousY = live->locationY;
        }
        const bool done = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled;
        if (live != nullptr)
        {
            if (done)
                m_Live.erase(live);
            else
                *live = touch;
        }
        else if (!done)
            m_Live.push_back(touch);
        m_Batch.push_back(touch);
    }
    // The event's full set: every touch still down, and the ones this event ends.
    m_All = m_Live;
    for (const PlatformTouch& touch : m_Batch)
    {
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)
            m_All.push_back(touch);
    }
    if (deliver != nullptr)
        deliver(m_Batch.data(), static_cast<uint32_t>(m_Batch.size()), m_All.data(), static_cast<uint32_t>(m_All.size()));
}
