// The input system's platform devices in the player, end to end in a child process: with
// "-new-input-backend" a touch script's touches, stylus touch, keys, keyboard, motion and pad lines
// become the engine back end's events, read from its main-thread buffer, in the lines' order; without
// it no device is registered.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/NewInput/NewInputBackend.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "PlatformDependent/PlatformNewInput/NewInputSensors.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace PlayerNewInputTests
{
using namespace PlayerStartupTests;
using QuarnEngine::TouchScreenKeyboard;
using ScriptRuntime::Ref;

constexpr int kOpenFrame = 8;
constexpr int kCheckFrame = 44;
// A model of a pen generation, so the pen is registered.
constexpr const char* kPenModel = "iPad6,7";

int g_Frame = 0;
Ref<TouchScreenKeyboard> g_Keyboard;

// One event as the test compares it: the type or state format, the device, and one number of its body.
struct Seen
{
    std::string kind;
    uint16_t device = 0;
    int64_t value = 0;

    bool operator==(const Seen& other) const = default;
};

template <class T> T Read(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

std::string FourCC(uint32_t code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The buffer's events in order: touches with their phase, pen tips, key bytes, text characters, the
// composition's count, sensors and controller buttons.
std::vector<Seen> ReadBuffer()
{
    const ::NewInputBackend& module = GetNewInputBackend();
    std::vector<Seen> seen;
    const uint8_t* event = module.GetMainThreadEvents();
    for (uint32_t i = 0; i < module.GetMainThreadEventCount(); ++i)
    {
        const uint32_t type = Read<uint32_t>(event, 0);
        const uint16_t size = Read<uint16_t>(event, 4);
        Seen one{FourCC(type), Read<uint16_t>(event, 6), 0};
        if (type == InputEventType::kState)
        {
            one.kind = FourCC(Read<uint32_t>(event, 20));
            if (one.kind == "TOUC")
                one.value = event[56];
            else if (one.kind == "PEN ")
                one.value = Read<uint16_t>(event, 56);
            else if (one.kind == "KEYS")
                one.value = event[25];
            else if (one.kind == "IGC ")
                one.value = Read<uint32_t>(event, 24);
        }
        else if (type == InputEventType::kText || one.kind == "IMES")
            one.value = Read<int32_t>(event, 20);
        seen.push_back(one);
        event += (size + 3u) & ~3u;
    }
    return seen;
}

std::string Describe(const std::vector<Seen>& events)
{
    std::string text;
    for (const Seen& event : events)
        text += "[" + event.kind + " " + std::to_string(event.device) + " " + std::to_string(event.value) + "] ";
    return text;
}

void AfterRenderingWithTheBackend()
{
    ++g_Frame;
    iphone::NewInput::NewInputBackend* backend = iphone::NewInput::GetNewInputPlatformBackend();
    if (backend == nullptr)
        FinishRun(2, "-new-input-backend made no platform back end");
    if (g_Frame == 1)
    {
        // Sensors sample only once enabled.
        backend->GetAccelerometer()->ExecuteCommand(iphone::NewInput::SensorCommand::kEnable, nullptr, 0);
        backend->GetMotion()->ExecuteCommand(iphone::NewInput::SensorCommand::kEnable, nullptr, 0);
    }
    else if (g_Frame == kOpenFrame)
        g_Keyboard = TouchScreenKeyboard::Open(System::String::Empty());
    if (g_Frame != kCheckFrame)
        return;
    const uint16_t touchscreen = backend->GetTouchscreenDeviceId();
    const uint16_t pen = backend->GetPenDeviceId();
    const uint16_t keyboard = backend->GetKeyboardDeviceId();
    const uint16_t onScreen = backend->GetOnScreenKeyboardDeviceId();
    if (pen == 0)
        FinishRun(3, "no pen on a pen generation");
    std::vector<Seen> events = ReadBuffer();
    // Typing may report the text as it grows: only the composition's last report is compared.
    std::vector<Seen> compared;
    for (size_t i = 0; i < events.size(); ++i)
        if (!(events[i].kind == "IMES" && i + 1 < events.size() && events[i + 1].kind == "IMES"))
            compared.push_back(events[i]);
    // The scripted pad connects after every device of the start.
    const uint16_t pad = uint16_t(onScreen + 1);
    const std::vector<Seen> expected = {
        {"TOUC", touchscreen, 1}, {"TOUC", touchscreen, 2}, {"TOUC", touchscreen, 3}, // touch 1
        {"PEN ", pen, 1},         {"PEN ", pen, 0},                                   // the stylus touch
        {"KEYS", keyboard, 0x80}, {"KEYS", keyboard, 0},                              // "a" down, up
        {"IMES", onScreen, 2},    {"TEXT", onScreen, 'H'}, {"TEXT", onScreen, 'i'},   // typed, then done
        {"ACCL", 1, 0},                                                               // accel line
        {"LACC", 5, 0},           {"ATTD", 4, 0},          {"GRV ", 3, 0},            // motion line
        {"IGC ", pad, 1 << 12},                                                       // pad A
        {"IGC ", pad, 1 << 12},                                                       // pad left x
        {"IGC ", pad, (1 << 12) | (1 << 14)}, {"IGC ", pad, 1 << 12},                 // pause
    };
    if (compared != expected)
        FinishRun(4, ("events " + Describe(compared) + "\nexpected " + Describe(expected)).c_str());
    FinishRun(0);
}

void AfterRenderingWithoutTheBackend()
{
    if (++g_Frame != kCheckFrame)
        return;
    if (iphone::NewInput::GetNewInputPlatformBackend() != nullptr)
        FinishRun(2, "a platform back end without -new-input-backend");
    if (GetNewInputBackend().GetRegistrationCount() != 0 || GetNewInputBackend().GetMainThreadEventCount() != 0)
        FinishRun(3, "devices or events without -new-input-backend");
    FinishRun(0);
}

void StartTheMenuWithTheBackend()
{
    CallAfterEachRendering(&AfterRenderingWithTheBackend);
    LoadFirstScene();
}

void StartTheMenuWithoutTheBackend()
{
    CallAfterEachRendering(&AfterRenderingWithoutTheBackend);
    LoadFirstScene();
}

std::string Line(int frame, const std::string& rest)
{
    char time[32];
    std::snprintf(time, sizeof(time), "%.3f ", TouchScriptTime(frame));
    return time + rest + "\n";
}

std::string WriteScript()
{
    const std::string script = MakeRunFolder() + "/devices.touches";
    std::ofstream out(script);
    out << "# every kind of line the platform devices turn into events, a frame apart\n"
        << Line(10, "1 0 100 400") << Line(12, "1 1 160 400") << Line(14, "1 3 160 400")
        << Line(16, "2 0 300 300 type 2 force 0.5") << Line(18, "2 3 300 300 type 2 force 0.5")
        << Line(20, "key 97 down") << Line(22, "key 97 up") << Line(24, "keyboard type Hi")
        << Line(26, "keyboard done") << Line(28, "accel 0 -1 0") << Line(30, "motion 0 -1 0 0.5 0 0 0 0 0")
        << Line(32, "pad 0 button1 1") << Line(34, "pad 0 leftx 0.5") << Line(36, "pad 0 button0 1");
    return script;
}

void RunWithTheBackend()
{
    NameRun("player new input devices");
    DeviceProfile profile = GetDeviceProfile();
    profile.model = kPenModel;
    SetDeviceProfile(profile);
    const std::string script = WriteScript();
    RunPlayerUntilTheTestEnds({.options = {"-frames", "60", "-desktop", "-new-input-backend", "-touchscript", script},
                               .loadFirstScene = &StartTheMenuWithTheBackend});
}

void RunWithoutTheBackend()
{
    NameRun("player without new input devices");
    const std::string script = WriteScript();
    RunPlayerUntilTheTestEnds({.options = {"-frames", "60", "-desktop", "-touchscript", script},
                               .loadFirstScene = &StartTheMenuWithoutTheBackend});
}

TEST(PlayerNewInput, TheTouchScriptsLinesBecomeTheBackEndsEventsInOrder)
{
    EXPECT_EXIT(RunWithTheBackend(), testing::ExitedWithCode(0), "");
}

TEST(PlayerNewInput, WithoutTheOptionNoDeviceIsRegistered)
{
    EXPECT_EXIT(RunWithoutTheBackend(), testing::ExitedWithCode(0), "");
}
} // namespace PlayerNewInputTests
