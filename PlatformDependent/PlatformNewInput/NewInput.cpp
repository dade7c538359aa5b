/*
 * Feeds key, text and touch input from the platform layer into the engine's module as queued
 * events, and manages the one process-wide instance that does it. Create builds the object,
 * registers its devices and then installs two plain functions as the hook; they reach the object
 * through s_Backend. Key reports go through a lookup table into one keyboard record that lives as
 * long as the object, so each event carries the whole keyboard. On-screen keyboard text is stored
 * as it changes and sent as text once the status says done. Teardown runs in the reverse order,
 * hook first.
 */
#include "PlatformDependent/PlatformNewInput/NewInput.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformNewInput/NewInputSensors.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/UTF8.h"
#include "StandIns/UIKit/TextEditors.h"

#include <cstring>
#include <vector>

namespace iphone::NewInput::NewInputCpp
{

constexpr const char* kInterface = "iOS";

// Legacy key codes and their key numbers in the "KEYS" state; every other code is 0.
struct KeyRange
{
    // Both ends are inclusive; a single key has the same code twice.
    int32_t firstCode;
    int32_t lastCode;
    // Goes to firstCode; the codes after it count up from here.
    int32_t firstKey;
};
// Code 99 lies in {97, 122, 15} and gets 15 + 2 = 17. Code 48 has its own row because its number,
// 50, follows that of code 57 (41 + 8 = 49). Each code must stay below kLegacyKeyCodeCount, as
// InitKeyboard uses it as an index without a check.
constexpr KeyRange kKeyRanges[] = {
    {32, 32, 1},    {13, 13, 2},    {9, 9, 3},      {96, 96, 4},    {39, 39, 5},    {59, 59, 6},
    {44, 44, 8},    {47, 47, 9},    {92, 92, 10},   {93, 93, 11},   {91, 91, 12},   {45, 45, 13},
    {61, 61, 14},   {97, 122, 15},  {49, 57, 41},   {48, 48, 50},   {304, 304, 51}, {308, 308, 53},
    {306, 306, 55}, {310, 310, 57}, {27, 27, 60},   {276, 276, 61}, {275, 275, 62}, {273, 273, 63},
    {274, 274, 64}, {8, 8, 65},     {301, 301, 72}, {271, 271, 77}, {267, 267, 78}, {268, 268, 79},
    {270, 270, 80}, {269, 269, 81}, {266, 266, 82}, {272, 272, 83}, {256, 265, 84},
};

// Keyboard statuses as the on-screen keyboard reports them.
constexpr int32_t kStatusShown = 0;
constexpr int32_t kStatusDone = 1;
constexpr int32_t kStatusCanceled = 2;
constexpr int32_t kStatusLostFocus = 3;

std::vector<uint16_t> ToUTF16(const core::string& text)
{
    // One unit per byte is enough: one to three UTF-8 bytes give one unit, four bytes give two.
    // The extra unit keeps the buffer non-empty for empty text.
    std::vector<uint16_t> units(text.size() + 1);
    size_t count = 0;
    ConvertUTF8toUTF16(text.c_str(), text.size(), units.data(), count);
    units.resize(count);
    return units;
}

// Set from Create to Destroy, null otherwise; the forwarders below test it on each call.
NewInputBackend* s_Backend = nullptr;

// The hook takes plain function pointers, which carry no object, hence the detour through
// s_Backend.
void ForwardTouches(const PlatformTouch* touches, uint32_t count)
{
    if (s_Backend != nullptr)
        s_Backend->ProcessTouches(touches, count);
}

void ForwardKey(int32_t keyCode, bool pressed)
{
    if (s_Backend != nullptr)
        s_Backend->SetKeyState(keyCode, pressed);
}
} // namespace iphone::NewInput::NewInputCpp

namespace iphone::NewInput
{
// Stores its arguments and registers nothing; that waits for Initialize. The module is held by
// reference and must outlive this object.
NewInputBackend::NewInputBackend(::NewInputBackend& module, const NewInputPlatform& platform)
    : m_Module(module), m_Platform(platform)
{
}

NewInputBackend::~NewInputBackend()
{
    // Sensors and observers hold calls into this object: they go with it even when Shutdown was not run.
    ShutdownSensors();
    // After Shutdown this is a second run; the observer numbers are 0 by then, so no observer is
    // removed twice.
    ShutdownGameControllers();
}

double NewInputBackend::Now() const
{
    return m_Platform.now != nullptr ? m_Platform.now() : GetInputEventTime();
}

bool NewInputBackend::Initialize()
{
    m_Module.Initialize();
    InitGameControllers();
    InitSensors();
    InitKeyboard();
    m_TouchscreenDeviceId = m_Module.RegisterInputDeviceWithDescription(NewInputCpp::kInterface, "Touchscreen", "", "", "", "",
                                                                        nullptr);
    m_LastTouchId = 0;
    // Without a pen the device id stays 0 and the pen record gets no header.
    if (m_Platform.isStylusSupported != nullptr && m_Platform.isStylusSupported())
    {
        m_PenDeviceId = m_Module.RegisterInputDeviceWithDescription(NewInputCpp::kInterface, "Pen", "", "", "", "",
                                                                    nullptr);
        m_PenStateEvent = PenEvent();
        m_PenStateEvent.SetHeader(m_PenDeviceId, Format::kPen);
    }
    // A second device of type "Keyboard": composition and finished text carry this id, key states
    // and key-command text carry the hardware keyboard's.
    m_OnScreenKeyboardDeviceId = m_Module.RegisterInputDeviceWithDescription(
        NewInputCpp::kInterface, "Keyboard", "On-Screen Keyboard", "", "", "", nullptr);
    return true;
}

void NewInputBackend::Shutdown()
{
    // What feeds the module is stopped before the module itself.
    ShutdownSensors();
    ShutdownGameControllers();
    m_Module.Shutdown();
}

void NewInputBackend::InitKeyboard()
{
    // Codes outside the ranges keep 0.
    std::memset(m_KeyTable, 0, sizeof(m_KeyTable));
    for (const NewInputCpp::KeyRange& range : NewInputCpp::kKeyRanges)
        for (int32_t code = range.firstCode; code <= range.lastCode; ++code)
            m_KeyTable[code] = range.firstKey + (code - range.firstCode);
    const uint16_t keyboard =
        m_Module.RegisterInputDeviceWithDescription(NewInputCpp::kInterface, "Keyboard", "", "", "", "", nullptr);
    // Starts with no key down. The header is filled once; SetKeyState later changes just the time
    // and the key bits.
    m_KeyStateEvent = KeyboardEvent();
    m_KeyStateEvent.SetHeader(keyboard, Format::kKeyboard);
}

int32_t NewInputBackend::GetKeyNumber(int32_t legacyKeyCode) const
{
    return legacyKeyCode >= 0 && legacyKeyCode < kLegacyKeyCodeCount ? m_KeyTable[legacyKeyCode] : 0;
}

void NewInputBackend::SetKeyState(int32_t legacyKeyCode, bool pressed)
{
    if (legacyKeyCode < 0 || legacyKeyCode >= kLegacyKeyCodeCount)
        return;
    m_KeyStateEvent.header.time = Now();
    const int32_t key = m_KeyTable[legacyKeyCode];
    // The state has room for 128 key bits, so a larger number would write past its 16 bytes.
    if (key >= 0 && key < 128)
    {
        // Key 17 is bit 1 (mask 0x02) of byte 2. The other bits keep their values, so keys held
        // together stay down.
        const uint8_t bit = uint8_t(1u << (key % 8));
        uint8_t& byte = m_KeyStateEvent.state.keys[key / 8];
        byte = pressed ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
    m_Module.QueueInputEvent(&m_KeyStateEvent);
}

void NewInputBackend::SendKeyCommandText(const UIKeyCommand& command)
{
    // One event per UTF-16 unit: a character beyond the 16-bit range goes out as two events, its
    // surrogate pair in order.
    for (uint16_t unit : NewInputCpp::ToUTF16(command.input))
        m_Module.QueueTextInputEvent(InputEventType::kText, GetKeyboardDeviceId(), unit, Now());
}

void NewInputBackend::SetComposition(const char* text)
{
    // Null counts as empty text. The full text is kept for OnKeyboardStatus, even where the event
    // below holds just its first 64 units.
    m_CompositionText = text != nullptr ? text : "";
    const std::vector<uint16_t> units = NewInputCpp::ToUTF16(m_CompositionText);
    IMECompositionEvent event;
    event.type = kIMECompositionEventType;
    event.size = IMECompositionEvent::kSize;
    event.deviceId = m_OnScreenKeyboardDeviceId;
    event.time = Now();
    // The record holds 64 units: a longer text is cut there, so the count never overstates the units.
    const size_t count = units.size() < size_t(IMECompositionEvent::kCapacity) ? units.size()
                                                                               : size_t(IMECompositionEvent::kCapacity);
    event.count = int32_t(count);
    // The length is in bytes: 70 units are cut to 64, which copies 128 bytes. With a shorter text
    // the remaining units stay zero.
    std::memcpy(event.units, units.data(), count * sizeof(uint16_t));
    m_Module.QueueInputEvent(&event);
}

void NewInputBackend::OnKeyboardStatus(int32_t status)
{
    using namespace NewInputCpp;
    if (status == kStatusShown || status == kStatusCanceled || status == kStatusLostFocus)
        m_CompositionText.clear();
    else if (status == kStatusDone)
        for (uint16_t unit : ToUTF16(m_CompositionText))
            m_Module.QueueTextInputEvent(InputEventType::kText, m_OnScreenKeyboardDeviceId, unit, Now());
}

double NewInputBackend::ConvertEventTimestamp(double timestamp) const
{
    const double uptime = m_Platform.systemUptime != nullptr ? m_Platform.systemUptime() : Now();
    // Takes the event's age off the engine's time: uptime 500.0, timestamp 499.5 and Now 12.0 give
    // 11.5.
    return Now() - (uptime - timestamp);
}

void NewInputBackend::ConvertViewPointToScreen(float x, float y, float& screenX, float& screenY) const
{
    // Sizes of 1 keep the divisions defined when a query is missing; a query that is present must
    // not report a zero view size.
    float viewWidth = 1.0f, viewHeight = 1.0f, width = 1.0f, height = 1.0f;
    if (m_Platform.mainViewSize != nullptr)
        m_Platform.mainViewSize(viewWidth, viewHeight);
    if (m_Platform.screenSize != nullptr)
        m_Platform.screenSize(width, height);
    screenX = x / viewWidth * width;
    // Flips the vertical axis: in a view 800 high on a screen 1600 high, y = 200 becomes (1 -
    // 0.25) * 1600 = 1200.
    screenY = (1.0f - y / viewHeight) * height;
}

NewInputBackend* GetNewInputPlatformBackend()
{
    return NewInputCpp::s_Backend;
}

void CreateNewInputPlatformBackend(const NewInputPlatform& platform)
{
    using namespace NewInputCpp;
    // A second call changes nothing: the first object and its platform queries stay.
    if (s_Backend != nullptr)
        return;
    s_Backend = QUARN_NEW_ARGS(NewInputBackend, kMemInput, GetNewInputBackend(), platform);
    // Runs before the hook is installed, so forwarded input finds its devices registered.
    s_Backend->Initialize();
    NewInputForwarding forwarding;
    forwarding.touches = &ForwardTouches;
    forwarding.key = &ForwardKey;
    SetNewInputForwarding(forwarding);
}

void DestroyNewInputPlatformBackend()
{
    using namespace NewInputCpp;
    if (s_Backend == nullptr)
        return;
    // An empty hook first, so no touch or key is forwarded into an object being taken down.
    SetNewInputForwarding(NewInputForwarding());
    s_Backend->Shutdown();
    QUARN_DELETE(s_Backend, kMemInput);
    // Lets a later Create build a new object.
    s_Backend = nullptr;
}
} // namespace iphone::NewInput
