// Touch scripts as the headless shell reads them (the player's -touchscript option). Whatever the
// text, parsing never reads out of bounds, an accepted script has times that never decrease and
// fields in their ranges (mouse buttons and wheel, key codes 0 to 669, pads 0 to 3 with a known
// control and a value in its range, orientations 1 to 6, finite sensor values within +-10000000,
// controllers 0 to 3), every touch follows its life (it begins only when up and does
// anything else only while down) with no option repeated on a line, and replaying it into the touch
// table keeps the table's limits: at most 128 frame touches, each with a known phase; the other lines
// reach their callbacks, one call each; orient lines hold an orientation of 1 to 6, screen lines a
// size of 1 to 16384 a side or a screen number from 1, and the screens they connect all go again.
//
// Input: the script's text.
#include "Tests/Fuzz/FuzzSupport.h"

#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace TouchScriptFuzz
{
// Whether a line (comment dropped) names one of the options twice, told by its words alone.
bool HasRepeatedOption(const char* text, size_t size)
{
    std::istringstream lines(std::string(text, size));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line.substr(0, line.find('#')));
        std::set<std::string> seen;
        std::string word;
        for (int index = 0; words >> word; ++index)
        {
            if (index == 1 && (word == "mouse" || word == "key" || word == "pad" || word == "orient" ||
                               word == "accel" || word == "gyro" || word == "motion" || word == "controller"))
                break; // lines of fixed fields, without options
            // Options are the words at odd places from the sixth on: 5 tap 7 type ...
            if (index >= 5 && index % 2 == 1 && !seen.insert(word).second)
                return true;
        }
    }
    return false;
}
size_t s_OtherCalls = 0;
void CountMouse(const ScriptedMouse& mouse)
{
    FUZZ_CHECK(std::isfinite(mouse.x) && std::isfinite(mouse.y) && std::isfinite(mouse.scroll));
    ++s_OtherCalls;
}
void CountKey(int32_t keyCode, bool)
{
    FUZZ_CHECK(keyCode >= 0 && keyCode <= 669);
    ++s_OtherCalls;
}
void CountPad(int32_t pad, PadControl control, float value)
{
    FUZZ_CHECK(pad >= 0 && pad < kPadCount && static_cast<int32_t>(control) < kPadControlCount);
    FUZZ_CHECK(value >= -1.0f && value <= 1.0f);
    ++s_OtherCalls;
}
void CountOrientation(int32_t orientation)
{
    FUZZ_CHECK(orientation >= 1 && orientation <= 6);
    ++s_OtherCalls;
}
void CheckValues(const float* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        FUZZ_CHECK(std::isfinite(values[i]) && std::fabs(values[i]) <= 1e7f);
    ++s_OtherCalls;
}
void CountAccelOrGyro(const float values[3], double)
{
    CheckValues(values, 3);
}
void CountMotion(const float values[kMotionValueCount], double)
{
    CheckValues(values, kMotionValueCount);
}
void CountController(const ScriptedController& controller)
{
    FUZZ_CHECK(controller.number >= 0 && controller.number < kControllerCount && controller.vendor != nullptr);
    FUZZ_CHECK(std::strlen(controller.vendor) < kKeyboardLineTextCapacity);
    ++s_OtherCalls;
}
} // namespace TouchScriptFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TouchScriptPlayer player;
    if (!player.LoadText(reinterpret_cast<const char*>(data), size, "fuzz.touches"))
        return 0;
    dynamic_array<TouchScriptEvent> events(kMemTempAlloc);
    FUZZ_CHECK(ParseTouchScript(reinterpret_cast<const char*>(data), size, "fuzz.touches", events));
    double previous = 0.0;
    std::set<uint32_t> down; // the model of which touches are down
    size_t otherLines = 0;
    for (const TouchScriptEvent& event : events)
    {
        FUZZ_CHECK(std::isfinite(event.time) && event.time >= previous);
        previous = event.time;
        // Keyboard and screen lines act on the stand-in's keyboard and screen list, not through the counted
        // callbacks; an orient line sets the device profile and is counted by its callback too.
        if (event.kind == TouchScriptKind::Keyboard)
            continue;
        if (event.kind == TouchScriptKind::Orient)
        {
            FUZZ_CHECK(event.orientation >= 1 && event.orientation <= 6);
            ++otherLines;
            continue;
        }
        if (event.kind == TouchScriptKind::Screen)
        {
            FUZZ_CHECK(event.screenConnect ? event.screenWidth >= 1 && event.screenWidth <= 16384 &&
                                                 event.screenHeight >= 1 && event.screenHeight <= 16384
                                           : event.screenNumber >= 1);
            continue;
        }
        if (event.kind != TouchScriptKind::Touch)
        {
            FUZZ_CHECK(event.kind == TouchScriptKind::Mouse || event.kind == TouchScriptKind::Key ||
                       event.kind == TouchScriptKind::Pad || event.kind == TouchScriptKind::Orient ||
                       event.kind == TouchScriptKind::Accel || event.kind == TouchScriptKind::Gyro ||
                       event.kind == TouchScriptKind::Motion || event.kind == TouchScriptKind::Controller);
            ++otherLines;
            continue;
        }
        FUZZ_CHECK(event.touch != 0);
        FUZZ_CHECK(static_cast<int32_t>(event.phase) >= 0 && static_cast<int32_t>(event.phase) <= 4);
        if (event.phase == TouchPhase::Began)
            FUZZ_CHECK(down.insert(event.touch).second);
        else
            FUZZ_CHECK(down.count(event.touch) == 1);
        if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled)
            down.erase(event.touch);
    }
    FUZZ_CHECK(!TouchScriptFuzz::HasRepeatedOption(reinterpret_cast<const char*>(data), size));
    ResetTouchInput();
    TouchScriptFuzz::s_OtherCalls = 0;
    using namespace TouchScriptFuzz;
    const TouchScriptDeliveries deliveries{&RecordTouches,      &CountMouse,       &CountKey,    &CountPad,
                                           &CountOrientation,   &CountAccelOrGyro, &CountAccelOrGyro,
                                           &CountMotion,        &CountController};
    // A frame every 1/30 s until the script ends (bounded: the fuzzer's times may be huge).
    double now = 0.0;
    for (int frame = 0; frame < 64 && !player.IsFinished(); ++frame)
    {
        player.DeliverUntil(frame == 63 ? 1e300 : now, deliveries);
        ProcessTouchTable();
        FUZZ_CHECK(GetTouchCount() <= kMaxTouchCount);
        for (uint32_t i = 0; i < GetTouchCount(); ++i)
        {
            Touch touch;
            FUZZ_CHECK(GetTouch(i, touch));
            FUZZ_CHECK(static_cast<int32_t>(touch.phase) >= 0 && static_cast<int32_t>(touch.phase) <= 4);
            FUZZ_CHECK(touch.deltaTime >= 0.0f);
        }
        now += 1.0 / 30.0;
    }
    FUZZ_CHECK(player.IsFinished());
    FUZZ_CHECK(TouchScriptFuzz::s_OtherCalls == otherLines);
    UIScreen::DisconnectAll();
    FUZZ_CHECK(UIScreen::Screens().size() == 1);
    ResetDeviceProfile();
    return 0;
}
