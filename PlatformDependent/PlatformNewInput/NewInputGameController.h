#pragma once
// The game controllers as input-system devices: one entry per connected controller (the platform
// object, its 108-byte state event and the bindings of its elements to buttons and sticks), kept by
// the platform back end (NewInput.h) from the refresh that first sees the controller to the one that
// no longer finds it. Every element change queues the whole state.
//
// Threads: main thread.
#include "PlatformDependent/PlatformNewInput/NewInputRecords.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <unordered_map>

class GCController;
struct GCControllerElement;
struct GCControllerButtonInput;
struct GCControllerDirectionPad;

namespace iphone::NewInput
{
enum class ElementKind : int32_t
{
    Button = 0,
    DirectionPad = 1,
    Thumbstick = 3,
};

// Button numbers of the state.
namespace ControllerButton
{
constexpr int32_t kDPadUp = 0;
constexpr int32_t kDPadDown = 1;
constexpr int32_t kDPadLeft = 2;
constexpr int32_t kDPadRight = 3;
constexpr int32_t kLeftThumbstick = 4;
constexpr int32_t kRightThumbstick = 5;
constexpr int32_t kLeftShoulder = 6;
constexpr int32_t kRightShoulder = 7;
constexpr int32_t kLeftTrigger = 8;
constexpr int32_t kRightTrigger = 9;
constexpr int32_t kX = 10;
constexpr int32_t kY = 11;
constexpr int32_t kA = 12;
constexpr int32_t kB = 13;
constexpr int32_t kPause = 14;
} // namespace ControllerButton

// Kind Button: index is the button number; DirectionPad: index 0; Thumbstick: 4 left, 5 right.
struct ElementBinding
{
    ElementKind kind = ElementKind::Button;
    int32_t index = 0;
};

struct ControllerEntry
{
    GCController* controller = nullptr; // the platform's; the list holds it while it is connected
    GameControllerEvent stateEvent;
    std::unordered_map<const GCControllerElement*, ElementBinding> elements;
    bool seen = false;
};

// The state event for a format: only "IGC " is known; any other logs "Unknown device state: %d" and
// answers false, leaving the event as it was.
bool CreateDeviceState(uint32_t format, uint16_t deviceId, GameControllerEvent& event);
void SetControllerButton(GameControllerState& state, int32_t button, const GCControllerButtonInput& element);
void SetControllerAxes(GameControllerState& state, int32_t xAxis, int32_t yAxis, const GCControllerDirectionPad& element);
// The compact description: interface "iOS", type "iOSGameController", the product, empty manufacturer,
// serial and version, and "capabilities", the text of {"controllerType": type}.
core::string WriteGameControllerDescription(const char* product, int32_t controllerType);
} // namespace iphone::NewInput
