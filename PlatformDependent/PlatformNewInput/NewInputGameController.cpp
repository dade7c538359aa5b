/*
 * Keeps a table of game controllers in step with the platform's list and turns their changes into
 * state events. Connect and disconnect notifications both lead to the same refresh, which compares
 * list and table, registers newcomers and removes what is gone. Setting up a newcomer maps the
 * address of each element to a button or stick and installs the platform's handlers. When a
 * handler fires, it looks the entry up again, updates the record kept there and queues that
 * record. Shutdown detaches observers and handlers but leaves the entries in the table.
 */
#include "PlatformDependent/PlatformNewInput/NewInputGameController.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/GameController/GCController.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <cstdio>
#include <vector>

namespace iphone::NewInput::NewInputGameControllerCpp
{

// These two go into the device description as "controllerType".
constexpr int32_t kBasicController = 0;
constexpr int32_t kExtendedController = 1;

// The element's address is the key, so an element must stay where it is for as long as its entry
// lives. Binding it again replaces the earlier binding.
void Bind(ControllerEntry& entry, const GCControllerElement& element, ElementKind kind, int32_t index)
{
    entry.elements[&element] = ElementBinding{kind, index};
}

// The part both profiles share; an extended pad is passed here as a GCGamepad.
void BindBasicButtons(ControllerEntry& entry, const GCGamepad& pad)
{
    Bind(entry, pad.buttonA, ElementKind::Button, ControllerButton::kA);
    Bind(entry, pad.buttonX, ElementKind::Button, ControllerButton::kX);
    Bind(entry, pad.buttonB, ElementKind::Button, ControllerButton::kB);
    Bind(entry, pad.buttonY, ElementKind::Button, ControllerButton::kY);
    Bind(entry, pad.leftShoulder, ElementKind::Button, ControllerButton::kLeftShoulder);
    Bind(entry, pad.rightShoulder, ElementKind::Button, ControllerButton::kRightShoulder);
}

// Compares addresses and never looks inside the controller, so it may be asked about one that no
// longer exists.
bool IsConnected(const GCControllerClass* controllerClass, const GCController* controller)
{
    if (controllerClass == nullptr)
        return false;
    for (const GCController* listed : controllerClass->controllers())
        if (listed == controller)
            return true;
    return false;
}
} // namespace iphone::NewInput::NewInputGameControllerCpp

namespace iphone::NewInput
{
bool CreateDeviceState(uint32_t format, uint16_t deviceId, GameControllerEvent& event)
{
    if (format != Format::kGameController)
    {
        // The longest message needs 34 bytes: 22 of text, up to 11 for the number and the
        // terminator.
        char message[64];
        snprintf(message, sizeof(message), "Unknown device state: %d", static_cast<int>(format));
        ErrorString(message);
        return false;
    }
    // A fresh record: no button pressed, values and axes at 0.
    event = GameControllerEvent();
    event.SetHeader(deviceId, format);
    return true;
}

void SetControllerButton(GameControllerState& state, int32_t button, const GCControllerButtonInput& element)
{
    // The number must be 0 to 15, the size of buttonValues. Button 12 is mask 0x1000 with its
    // analog value in buttonValues[12].
    const uint32_t bit = 1u << button;
    state.buttons = element.isPressed ? (state.buttons | bit) : (state.buttons & ~bit);
    // The value is stored whether or not the element counts as pressed, so a light pull on a
    // trigger can show a value while its bit is clear.
    state.buttonValues[button] = element.value;
}

void SetControllerAxes(GameControllerState& state, int32_t xAxis, int32_t yAxis, const GCControllerDirectionPad& element)
{
    state.axes[xAxis] = element.xAxis.value;
    state.axes[yAxis] = element.yAxis.value;
}

core::string WriteGameControllerDescription(const char* product, int32_t controllerType)
{
    // The capabilities are a document of their own, written first and then stored in the outer one
    // as a string, not as a nested object. A reader has to parse twice.
    JSONWrite capabilitiesWriter;
    capabilitiesWriter.TransferSInt32(controllerType, "controllerType");
    core::string capabilities(kMemTempAlloc);
    capabilitiesWriter.OutputToString(capabilities, false);

    JSONWrite writer;
    // The two arrays are matched by position and the loop runs to 6; a new field needs an entry in
    // both and a new bound.
    const char* const names[] = {"interface", "type", "product", "manufacturer", "serial", "version"};
    const char* const values[] = {"iOS", "iOSGameController", product, "", "", ""};
    for (size_t i = 0; i < 6; ++i)
        writer.TransferString(core::string(values[i], kMemTempAlloc), names[i]);
    writer.TransferString(capabilities, "capabilities");
    core::string description(kMemInput);
    writer.OutputToString(description, false);
    return description;
}

void NewInputBackend::InitGameControllers()
{
    // May be null; the refresh then registers nothing.
    m_ControllerClass = LookUpGameControllerClass(kGameControllerFrameworkPath, kGCControllerClassName);
    // Picks up controllers that are already connected; the observers added next hear of later
    // changes.
    RefreshGameControllers();
    // The centre calls observers on the thread that posts, the main thread: the refresh runs there at once,
    // while a disconnected controller still exists.
    m_ConnectObserver = NotificationCenter::Default().AddObserver(kGCControllerDidConnectNotification,
                                                                  [this](const Notification&) { RefreshGameControllers(); });
    m_DisconnectObserver = NotificationCenter::Default().AddObserver(
        kGCControllerDidDisconnectNotification, [this](const Notification&) { RefreshGameControllers(); });
}

void NewInputBackend::ShutdownGameControllers()
{
    // 0 stands for no observer, which makes a repeated call harmless.
    if (m_DisconnectObserver != 0)
        NotificationCenter::Default().RemoveObserver(m_DisconnectObserver);
    if (m_ConnectObserver != 0)
        NotificationCenter::Default().RemoveObserver(m_ConnectObserver);
    m_DisconnectObserver = m_ConnectObserver = 0;
    // The handlers call into this object: controllers that stay connected lose them.
    for (auto& [deviceId, entry] : m_Controllers)
    {
        // The entry does not own its controller. One that has left the platform's list may be
        // gone, so its pointer must not be followed.
        if (!NewInputGameControllerCpp::IsConnected(m_ControllerClass, entry.controller))
            continue;
        entry.controller->setControllerPausedHandler(nullptr);
        if (GCGamepad* pad = entry.controller->gamepad())
            pad->valueChangedHandler = nullptr;
        // Setup fills the handler of one profile; clearing both saves finding out which.
        if (GCExtendedGamepad* extended = entry.controller->extendedGamepad())
            extended->extendedValueChangedHandler = nullptr;
    }
}

// The table is keyed by device id, so this is a linear search. The result points into the map: it
// survives the insertion of other entries but not the erasure of its own.
ControllerEntry* NewInputBackend::FindControllerEntry(const GCController* controller)
{
    for (auto& [deviceId, entry] : m_Controllers)
        if (entry.controller == controller)
            return &entry;
    return nullptr;
}

void NewInputBackend::RefreshGameControllers()
{
    // Mark and sweep: clear each mark, set it for listed controllers, then remove entries still
    // unmarked. If the table holds the first and second controller and the list the second and
    // third, the third is registered and the first removed. With a null class nothing is marked
    // and the table empties.
    for (auto& [deviceId, entry] : m_Controllers)
        entry.seen = false;
    if (m_ControllerClass != nullptr)
    {
        // A copy: registering a controller may not change the list, but the list is the platform's.
        const dynamic_array<GCController*> controllers(m_ControllerClass->controllers());
        for (GCController* controller : controllers)
        {
            if (ControllerEntry* known = FindControllerEntry(controller))
            {
                known->seen = true;
                continue;
            }
            const char* vendor = controller->vendorName();
            // The extended profile wins where a controller offers both, matching the order in
            // SetupGameController.
            const int32_t type = controller->extendedGamepad() != nullptr ? NewInputGameControllerCpp::kExtendedController
                                                                          : NewInputGameControllerCpp::kBasicController;
            const core::string description =
                WriteGameControllerDescription(vendor != nullptr && vendor[0] != '\0' ? vendor : "Unknown", type);
            const uint16_t deviceId = m_Module.RegisterInputDevice(description.c_str(), nullptr);
            // Creates the entry in the map first and fills it there, so that setup and the
            // handlers work on the stored one and not on a copy.
            ControllerEntry& entry = m_Controllers[deviceId];
            CreateDeviceState(Format::kGameController, deviceId, entry.stateEvent);
            // Must be set before SetupGameController, which reads it; the handlers later find the
            // entry by it.
            entry.controller = controller;
            entry.seen = true;
            SetupGameController(entry);
        }
    }
    // Ids are collected first because erasing inside the loop would invalidate its iterator.
    std::vector<int32_t> gone;
    for (const auto& [deviceId, entry] : m_Controllers)
        if (!entry.seen)
            gone.push_back(deviceId);
    for (int32_t deviceId : gone)
    {
        m_Module.RemoveInputDevice(uint16_t(deviceId), -1.0);
        m_Controllers.erase(deviceId);
    }
}

void NewInputBackend::SetupGameController(ControllerEntry& entry)
{
    using namespace NewInputGameControllerCpp;
    GCController* controller = entry.controller;
    controller->setControllerPausedHandler([this](GCController& paused) { OnControllerPaused(paused); });
    // Captures the controller's address instead of the entry: a handler that fires after the entry
    // was erased finds nothing and does nothing.
    auto changed = [this, controller](GCControllerElement& element) {
        if (ControllerEntry* found = FindControllerEntry(controller))
            OnControllerElementChanged(*found, element);
    };
    // One profile gets the handler, the extended one if present. A controller with neither keeps
    // just the pause handler.
    if (GCExtendedGamepad* extended = controller->extendedGamepad())
    {
        // Stick buttons are optional and come as pointers, null when the controller has none.
        if (const GCControllerButtonInput* left = extended->leftThumbstickButton())
            Bind(entry, *left, ElementKind::Button, ControllerButton::kLeftThumbstick);
        if (const GCControllerButtonInput* right = extended->rightThumbstickButton())
            Bind(entry, *right, ElementKind::Button, ControllerButton::kRightThumbstick);
        BindBasicButtons(entry, *extended);
        Bind(entry, extended->leftTrigger, ElementKind::Button, ControllerButton::kLeftTrigger);
        Bind(entry, extended->rightTrigger, ElementKind::Button, ControllerButton::kRightTrigger);
        // The pad is bound as one element, not as four arrows; the index has no use for this kind.
        Bind(entry, extended->dpad, ElementKind::DirectionPad, 0);
        // The stick borrows the number of its own button to tell left from right; the button was
        // bound separately above.
        Bind(entry, extended->leftThumbstick, ElementKind::Thumbstick, ControllerButton::kLeftThumbstick);
        Bind(entry, extended->rightThumbstick, ElementKind::Thumbstick, ControllerButton::kRightThumbstick);
        extended->extendedValueChangedHandler = [changed](GCExtendedGamepad&, GCControllerElement& element) {
            changed(element);
        };
    }
    else if (GCGamepad* pad = controller->gamepad())
    {
        // This profile binds no triggers or sticks, so their bits, values and axes stay 0.
        BindBasicButtons(entry, *pad);
        Bind(entry, pad->dpad, ElementKind::DirectionPad, 0);
        pad->valueChangedHandler = [changed](GCGamepad&, GCControllerElement& element) { changed(element); };
    }
}

void NewInputBackend::OnControllerElementChanged(ControllerEntry& entry, const GCControllerElement& element)
{
    // An element without a binding is dropped before the record or its time changes.
    const auto found = entry.elements.find(&element);
    if (found == entry.elements.end())
        return;
    GameControllerState& state = entry.stateEvent.state;
    entry.stateEvent.header.time = Now();
    const ElementBinding binding = found->second;
    // The casts below are unchecked: they rely on Bind having been given a kind that fits the
    // element's real type.
    switch (binding.kind)
    {
    case ElementKind::Button:
        SetControllerButton(state, binding.index, static_cast<const GCControllerButtonInput&>(element));
        break;
    case ElementKind::DirectionPad:
    {
        const auto& pad = static_cast<const GCControllerDirectionPad&>(element);
        // The four directions are read together, so rolling from up to right clears bit 0 and sets
        // bit 3 in one event.
        SetControllerButton(state, ControllerButton::kDPadUp, pad.up);
        SetControllerButton(state, ControllerButton::kDPadDown, pad.down);
        SetControllerButton(state, ControllerButton::kDPadLeft, pad.left);
        SetControllerButton(state, ControllerButton::kDPadRight, pad.right);
        break;
    }
    case ElementKind::Thumbstick:
    {
        const auto& stick = static_cast<const GCControllerDirectionPad&>(element);
        // The right stick fills axes 2 and 3, the left one axes 0 and 1, x before y.
        if (binding.index == ControllerButton::kRightThumbstick)
            SetControllerAxes(state, 2, 3, stick);
        else
            SetControllerAxes(state, 0, 1, stick);
        break;
    }
    default:
        ErrorString("Unknown Game Controller event type");
        break;
    }
    // The record keeps its state between calls, so controls that did not change go out with their
    // last values.
    m_Module.QueueInputEvent(&entry.stateEvent);
}

void NewInputBackend::OnControllerPaused(const GCController& controller)
{
    ControllerEntry* entry = FindControllerEntry(&controller);
    if (entry == nullptr)
        return;
    // The platform reports the press alone: it goes out as a press and a release at the same time.
    GameControllerState& state = entry->stateEvent.state;
    // Other buttons keep their bits through both events: with button 12 held, the masks are 0x5000
    // and then 0x1000.
    const uint32_t bit = 1u << ControllerButton::kPause;
    entry->stateEvent.header.time = Now();
    state.buttons |= bit;
    state.buttonValues[ControllerButton::kPause] = 1.0f;
    m_Module.QueueInputEvent(&entry->stateEvent);
    state.buttons &= ~bit;
    state.buttonValues[ControllerButton::kPause] = 0.0f;
    m_Module.QueueInputEvent(&entry->stateEvent);
}
} // namespace iphone::NewInput
