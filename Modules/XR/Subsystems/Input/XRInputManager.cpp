/*
 * Turns XR controller features into legacy joystick input. When a device connects, its usages are
 * looked up once and stored as mappings from feature index to axis or button number; a device that
 * yields no mapping is not kept. Each dynamic update then reads the mapped features and writes
 * them to the joystick row found through the device's name. Button readings are also merged across
 * devices into one of two buffers, and the difference from the other buffer, filled by the
 * previous update, drives the keys of joystick 0.
 */
#include "Modules/XR/Subsystems/Input/XRInputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstring>

namespace XRInputManagerCpp
{
constexpr int32_t kButton = static_cast<int32_t>(XRInputFeatureType::Button);
constexpr int32_t kAxis1D = static_cast<int32_t>(XRInputFeatureType::Axis1D);
constexpr int32_t kAxis2D = static_cast<int32_t>(XRInputFeatureType::Axis2D);

// One line of a hand table: the feature with this usage and exactly this type feeds the given
// numbers. Button numbers must stay below kButtonCount because they index the button buffers.
struct HandEntry
{
    const char* usage;
    int32_t type;
    int32_t first;
    // Takes the y value of a 2D axis; -1 for the other types.
    int32_t second;
    bool invert;
    // Share in the combined trigger axis. With the left trigger at 0.75 and the right at 0.25, the
    // sum is -0.75 + 0.25 = -0.5.
    float weight;
};

// Buttons are button numbers, axes 0-based axis numbers.
const HandEntry kLeftHand[] = {
    {"Primary2DAxis", kAxis2D, 0, 1, true, 0.0f},      {"DPad", kAxis2D, 5, 6, false, 0.0f},
    {"Trigger", kAxis1D, 8, -1, false, -1.0f},          {"Grip", kAxis1D, 10, -1, false, 0.0f},
    {"IndexTouch", kAxis1D, 12, -1, false, 0.0f},       {"ThumbTouch", kAxis1D, 14, -1, false, 0.0f},
    {"Secondary2DAxis", kAxis2D, 16, 17, true, 0.0f},   {"IndexFinger", kAxis1D, 20, -1, false, 0.0f},
    {"MiddleFinger", kAxis1D, 22, -1, false, 0.0f},     {"RingFinger", kAxis1D, 24, -1, false, 0.0f},
    {"PinkyFinger", kAxis1D, 26, -1, false, 0.0f},      {"PrimaryButton", kButton, 2, -1, false, 0.0f},
    {"PrimaryTouch", kButton, 12, -1, false, 0.0f},     {"SecondaryButton", kButton, 3, -1, false, 0.0f},
    {"SecondaryTouch", kButton, 13, -1, false, 0.0f},   {"GripButton", kButton, 4, -1, false, 0.0f},
    {"TriggerButton", kButton, 14, -1, false, 0.0f},    {"MenuButton", kButton, 6, -1, false, 0.0f},
    {"Primary2DAxisClick", kButton, 8, -1, false, 0.0f}, {"Primary2DAxisTouch", kButton, 16, -1, false, 0.0f},
    {"Thumbrest", kButton, 18, -1, false, 0.0f},        {"2DAxisClick", kButton, 8, -1, false, 0.0f},
    {"2DAxisTouch", kButton, 16, -1, false, 0.0f},
};
const HandEntry kRightHand[] = {
    {"Primary2DAxis", kAxis2D, 3, 4, true, 0.0f},      {"DPad", kAxis2D, 5, 6, false, 0.0f},
    {"Trigger", kAxis1D, 9, -1, false, 1.0f},           {"Grip", kAxis1D, 11, -1, false, 0.0f},
    {"IndexTouch", kAxis1D, 13, -1, false, 0.0f},       {"ThumbTouch", kAxis1D, 15, -1, false, 0.0f},
    {"Secondary2DAxis", kAxis2D, 18, 19, true, 0.0f},   {"IndexFinger", kAxis1D, 21, -1, false, 0.0f},
    {"MiddleFinger", kAxis1D, 23, -1, false, 0.0f},     {"RingFinger", kAxis1D, 25, -1, false, 0.0f},
    {"PinkyFinger", kAxis1D, 27, -1, false, 0.0f},      {"PrimaryButton", kButton, 0, -1, false, 0.0f},
    {"PrimaryTouch", kButton, 10, -1, false, 0.0f},     {"SecondaryButton", kButton, 1, -1, false, 0.0f},
    {"SecondaryTouch", kButton, 11, -1, false, 0.0f},   {"GripButton", kButton, 5, -1, false, 0.0f},
    {"TriggerButton", kButton, 15, -1, false, 0.0f},    {"MenuButton", kButton, 7, -1, false, 0.0f},
    {"Primary2DAxisClick", kButton, 9, -1, false, 0.0f}, {"Primary2DAxisTouch", kButton, 17, -1, false, 0.0f},
    {"Thumbrest", kButton, 19, -1, false, 0.0f},        {"2DAxisClick", kButton, 9, -1, false, 0.0f},
    {"2DAxisTouch", kButton, 17, -1, false, 0.0f},
};
// The lengths must match: the conditional in OnDeviceConnected picks one of the two arrays, and
// arrays of different sizes would decay to pointers that a range-for cannot walk.
static_assert(std::size(kLeftHand) == 23 && std::size(kRightHand) == 23);

// The first feature with the usage, when it has one of the accepted types; -1 otherwise.
int32_t FindTypedFeature(const XRInputDevice& device, const char* usage, int32_t typeA, int32_t typeB)
{
    const int32_t feature = FindFeatureByUsage(device, usage);
    if (feature < 0)
        return -1;
    const int32_t type = GetFeatureType(device, feature);
    return type == typeA || type == typeB ? feature : -1;
}
} // namespace XRInputManagerCpp

XRInputManager::XRInputManager()
{
    // The buffers have no initializer in the class, so they are filled here before an update
    // compares them.
    OnReset();
    // Calls OnDeviceConnected for the devices already connected before it returns, so the members
    // must be ready by now.
    GetXRInputSubsystemRegistry().AddListener(this);
}

XRInputManager::~XRInputManager()
{
    // Asks without assuming that the registry exists; with none there is no list to leave.
    if (XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated())
        registry->RemoveListener(this);
}

// Forgets button history but keeps the devices, since a registry reset does not announce them
// again. The next reading of a button, 0 or 1, then differs from 255 and is sent to joystick 0
// afresh.
void XRInputManager::OnReset()
{
    std::memset(m_ButtonBuffers, kNoButtonValue, sizeof(m_ButtonBuffers));
    m_Current = 0;
}

// Does not check for a device it already holds: the registry filters repeated ids before they get
// here.
void XRInputManager::OnDeviceConnected(XRInputDevice* device)
{
    using namespace XRInputManagerCpp;
    if (device == nullptr)
        return;
    dynamic_array<Mapping> mappings(kMemVR);
    for (int32_t button = 0; button < kButtonCount; ++button)
    {
        const int32_t feature = FindTypedFeature(*device, Format("ButtonId%d", button).c_str(), kButton, kButton);
        if (feature >= 0)
            mappings.push_back(Mapping{feature, kButton, button, -1, false, 0.0f});
    }
    for (int32_t axis = 1; axis <= kAxisCount; ++axis)
    {
        // Axis usages count from 1 but targets from 0, so "AxisId1" feeds axis 0.
        const int32_t feature = FindTypedFeature(*device, Format("AxisId%d", axis).c_str(), kAxis1D, kAxis2D);
        if (feature < 0)
            continue;
        const int32_t type = GetFeatureType(*device, feature);
        // A 2D feature also fills the following axis: "AxisId4" feeds axes 3 and 4. At "AxisId28"
        // the first target is 27, the last axis, so y is dropped.
        const int32_t second = type == kAxis2D && axis < kAxisCount ? axis : -1;
        mappings.push_back(Mapping{feature, type, axis - 1, second, false, 0.0f});
    }
    const bool left = device->m_Role == static_cast<int32_t>(XRInputDeviceRole::LeftHanded);
    const bool right = device->m_Role == static_cast<int32_t>(XRInputDeviceRole::RightHanded);
    if (left || right)
        for (const HandEntry& entry : left ? kLeftHand : kRightHand)
        {
            // Hand mappings follow the generic ones, so where both feed the same axis the hand
            // reading is written later and stands.
            const int32_t feature = FindTypedFeature(*device, entry.usage, entry.type, entry.type);
            if (feature >= 0)
                mappings.push_back(
                    Mapping{feature, entry.type, entry.first, entry.second, entry.invert, entry.weight});
        }
    if (mappings.empty())
        return;
    DeviceEntry& entry = m_Devices.emplace_back();
    entry.m_DeviceId = device->m_DeviceId;
    // The pointer is read on every update until the disconnection, so the device must live that
    // long.
    entry.m_Device = device;
    entry.m_Mappings.swap(mappings);
    JoystickNameRegistry& names = GetJoystickNameRegistry();
    names.GetJoystickIndex(device->m_Name.c_str());
    names.SetConnected(device->m_Name.c_str(), true);
}

void XRInputManager::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    // A device that had no mappings has no entry, and the loop then ends without touching the
    // joystick names.
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (m_Devices[i].m_DeviceId == device->m_DeviceId)
        {
            GetJoystickNameRegistry().SetConnected(device->m_Name.c_str(), false);
            m_Devices.erase(m_Devices.begin() + i);
            return;
        }
}

// Fills the current buffer while reading the devices, then sends the combined trigger, then the
// button changes of joystick 0, and swaps the buffers last.
void XRInputManager::OnUpdate(XRInputUpdateType updateType)
{
    using namespace XRInputManagerCpp;
    if (updateType != XRInputUpdateType::Dynamic || m_Devices.empty())
        return;
    // This buffer still holds the readings of two updates ago. A button that no device reads this
    // time stays at 255.
    for (int32_t button = 0; button < kButtonCount; ++button)
        Slot(m_Current, button) = kNoButtonValue;
    InputManager* input = GetInputManagerPtr();
    JoystickNameRegistry& names = GetJoystickNameRegistry();
    float triggerSum = 0.0f;
    bool anyWeight = false;
    for (const DeviceEntry& entry : m_Devices)
    {
        const char* name = entry.m_Device->m_Name.c_str();
        // Row 0 stands for any joystick, so the devices' rows start at 1.
        const int32_t row = names.GetJoystickIndex(name) + 1;
        // Repeated on each update, so when two devices share a name and one disconnects, the other
        // marks the name connected again.
        names.SetConnected(name, true);
        for (const Mapping& mapping : entry.m_Mappings)
        {
            if (mapping.m_Type == kAxis2D)
            {
                float x = 0.0f, y = 0.0f;
                // A failed read writes nothing, so the axis is not forced to zero.
                if (!ReadAxis2D(*entry.m_Device, mapping.m_Feature, x, y) || input == nullptr)
                    continue;
                input->SetJoystickPosition(row, mapping.m_First, x);
                if (mapping.m_Second >= 0)
                    input->SetJoystickPosition(row, mapping.m_Second, mapping.m_InvertSecond ? -y : y);
            }
            else if (mapping.m_Type == kAxis1D)
            {
                float value = 0.0f;
                if (!ReadAxis1D(*entry.m_Device, mapping.m_Feature, value))
                    continue;
                if (input != nullptr)
                    input->SetJoystickPosition(row, mapping.m_First, value);
                triggerSum += mapping.m_TriggerWeight * value;
                // Tells triggers at rest, which must write 0, from no readable trigger at all,
                // which must leave the axis alone because "AxisId3" may feed it.
                anyWeight |= mapping.m_TriggerWeight != 0.0f;
            }
            else if (mapping.m_Type == kButton)
            {
                bool pressed = false;
                if (!ReadButton(*entry.m_Device, mapping.m_Feature, pressed))
                    continue;
                if (input != nullptr)
                    input->SetKeyState(GetJoystickButtonKey(row, mapping.m_First), pressed);
                uint8_t& slot = Slot(m_Current, mapping.m_First);
                // The first reading replaces 255, since OR with 255 would stay 255. Later ones are
                // merged: readings 1 and 0 from two devices give 255, 1, 1, so the button counts
                // as pressed while either holds it.
                slot = slot == kNoButtonValue ? uint8_t(pressed) : uint8_t(slot | uint8_t(pressed));
            }
        }
    }
    if (anyWeight && input != nullptr)
    {
        // Several devices of one hand can exceed the range: two right triggers fully pulled sum to
        // 2 and give 1.
        const float combined = std::clamp(triggerSum, -1.0f, 1.0f);
        // Runs after all mappings, so it overrides whatever a generic mapping wrote to this axis.
        for (const DeviceEntry& entry : m_Devices)
            input->SetJoystickPosition(names.GetJoystickIndex(entry.m_Device->m_Name.c_str()) + 1,
                                       kCombinedTriggerAxis, combined);
    }
    const int32_t previous = 1 - m_Current;
    // Only changes are sent. A button going from 1 to 255, as when its device is gone but another
    // remains, is sent as released because only 1 counts as pressed.
    for (int32_t button = 0; button < kButtonCount; ++button)
        if (Slot(m_Current, button) != Slot(previous, button) && input != nullptr)
            input->SetKeyState(GetJoystickButtonKey(0, button), Slot(m_Current, button) == 1);
    // A stopped world runs no input step, so the any-joystick row would keep last frame's readings.
    if (!IsPlaying() && input != nullptr)
        input->RecomputeCombinedJoystickAxes();
    // The buffer just filled becomes the one the next update compares with.
    m_Current = previous;
}
