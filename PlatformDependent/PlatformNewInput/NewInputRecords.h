#pragma once
// The event records the platform devices hand to the input system's back end (Modules/NewInput): a
// 24-byte state header (the module's 20-byte event header and the state's format code) followed by the
// device's whole state, little-endian. The records are laid out so that every field sits at its natural
// alignment; the size written into the header counts the bytes up to the state's end, never the
// struct's tail padding.
#include "Modules/NewInput/NewInputBackend.h"

#include <cstddef>
#include <cstdint>

namespace iphone::NewInput
{
namespace Format
{
constexpr uint32_t kTouch = InputFourCC('T', 'O', 'U', 'C');
constexpr uint32_t kPen = InputFourCC('P', 'E', 'N', ' ');
constexpr uint32_t kKeyboard = InputFourCC('K', 'E', 'Y', 'S');
constexpr uint32_t kAccelerometer = InputFourCC('A', 'C', 'C', 'L');
constexpr uint32_t kGyroscope = InputFourCC('G', 'Y', 'R', 'O');
constexpr uint32_t kGravity = InputFourCC('G', 'R', 'V', ' ');
constexpr uint32_t kAttitude = InputFourCC('A', 'T', 'T', 'D');
constexpr uint32_t kLinearAcceleration = InputFourCC('L', 'A', 'C', 'C');
constexpr uint32_t kGameController = InputFourCC('I', 'G', 'C', ' ');
} // namespace Format

// The on-screen keyboard's composition event type.
constexpr uint32_t kIMECompositionEventType = InputFourCC('I', 'M', 'E', 'S');

struct StateEventHeader
{
    uint32_t type = 0;
    uint16_t size = 0;
    uint16_t deviceId = 0;
    double time = 0.0;
    int32_t eventId = 0;
    uint32_t format = 0;
};
static_assert(sizeof(StateEventHeader) == InputEventLayout::kStateDataOffset);

// A touch's phase code in its state.
enum class TouchPhaseCode : uint8_t
{
    None = 0,
    Began = 1,
    Moved = 2,
    Ended = 3,
    Canceled = 4,
};

struct TouchState
{
    int32_t touchId = 0;
    float positionX = 0.0f; // screen pixels from the left
    float positionY = 0.0f; // from the bottom
    float unused[2] = {};
    float pressure = 0.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    uint8_t phase = 0;
    uint8_t padding[2] = {};
    uint8_t flags = 0; // bit 0: an indirect touch
};
static_assert(sizeof(TouchState) == 36);
constexpr uint8_t kTouchFlagIndirect = 1;

struct PenState
{
    float positionX = 0.0f;
    float positionY = 0.0f;
    float unused[2] = {};
    float tiltX = 0.0f;
    float tiltY = 0.0f;
    float pressure = 0.0f; // 0 to 1
    float unused2 = 0.0f;
    uint16_t buttons = 0; // bit 0 while the tip touches
    uint16_t padding = 0;
};
static_assert(sizeof(PenState) == 36);
constexpr uint16_t kPenButtonTip = 1;

// 128 key bits: key number k is bit k mod 8 of byte k / 8.
struct KeyboardState
{
    uint8_t keys[16] = {};
};
static_assert(sizeof(KeyboardState) == 16);

struct Vector3State
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
struct QuaternionState
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Sixteen buttons with their analog values and four stick axes.
struct GameControllerState
{
    static constexpr int32_t kButtonCount = 16;
    static constexpr int32_t kAxisCount = 4;
    uint32_t buttons = 0;
    float buttonValues[kButtonCount] = {};
    float axes[kAxisCount] = {};
};
static_assert(sizeof(GameControllerState) == 84);

template <class State> struct StateEvent
{
    static constexpr uint16_t kSize = uint16_t(sizeof(StateEventHeader) + sizeof(State));
    StateEventHeader header;
    State state;

    // Type "STAT", the record's size, the device and the format; the state as it is.
    void SetHeader(uint16_t deviceId, uint32_t format)
    {
        header.type = InputEventType::kState;
        header.size = kSize;
        header.deviceId = deviceId;
        header.format = format;
    }
};
using TouchEvent = StateEvent<TouchState>;
using PenEvent = StateEvent<PenState>;
using KeyboardEvent = StateEvent<KeyboardState>;
using Vector3Event = StateEvent<Vector3State>;
using QuaternionEvent = StateEvent<QuaternionState>;
using GameControllerEvent = StateEvent<GameControllerState>;
static_assert(TouchEvent::kSize == 60 && PenEvent::kSize == 60 && KeyboardEvent::kSize == 40);
static_assert(Vector3Event::kSize == 36 && QuaternionEvent::kSize == 40 && GameControllerEvent::kSize == 108);

// The on-screen keyboard's composition: the module's header, the count, then up to 64 UTF-16 units.
struct IMECompositionEvent
{
    static constexpr int32_t kCapacity = 64;
    static constexpr uint16_t kSize = 152;
    uint32_t type = 0;
    uint16_t size = 0;
    uint16_t deviceId = 0;
    double time = 0.0;
    int32_t eventId = 0;
    int32_t count = 0;
    uint16_t units[kCapacity] = {};
};
static_assert(sizeof(IMECompositionEvent) == IMECompositionEvent::kSize);
static_assert(offsetof(IMECompositionEvent, count) == 20 && offsetof(IMECompositionEvent, units) == 24);
} // namespace iphone::NewInput
