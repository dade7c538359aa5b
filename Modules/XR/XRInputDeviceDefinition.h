#pragma once
// An XR input device as its provider describes it, and the registry the engine's input layer
// reads devices from. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct XRInputFeatureUsage
{
    core::string m_Name;
    int32_t m_Kind = 0;
};

struct XRInputFeature
{
    core::string m_Name;
    int32_t m_Type = 0;
    dynamic_array<XRInputFeatureUsage> m_Usages{kMemVR};
    int32_t m_Size = 0;
};

class IQuarnXRInputDeviceDefinition
{
public:
    virtual ~IQuarnXRInputDeviceDefinition() = default;
};

// Copies are deep: every string and array gets its own storage under the source's labels.
class QuarnXRInputDeviceDefinition : public IQuarnXRInputDeviceDefinition
{
public:
    QuarnXRInputDeviceDefinition() = default;
    QuarnXRInputDeviceDefinition(const QuarnXRInputDeviceDefinition& other) = default;
    QuarnXRInputDeviceDefinition& operator=(const QuarnXRInputDeviceDefinition& other) = default;

    core::string m_Name;
    core::string m_Manufacturer;
    core::string m_Serial;
    uint8_t m_Characteristics[16] = {};
    dynamic_array<XRInputFeature> m_Features{kMemVR};
};

// The devices the input layer sees, each once by device ID, and whether XR input is on.
class XRInputDeviceRegistry
{
public:
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // Skipped when a device with that ID is present; the definition stays the caller's.
    void AddDevice(uint32_t deviceId, const QuarnXRInputDeviceDefinition* definition);
    void RemoveDevice(uint32_t deviceId);
    const QuarnXRInputDeviceDefinition* FindDevice(uint32_t deviceId) const;
    size_t GetDeviceCount() const { return m_Devices.size(); }

private:
    struct Entry
    {
        uint32_t m_DeviceId;
        const QuarnXRInputDeviceDefinition* m_Definition;
    };
    bool m_Enabled = true;
    dynamic_array<Entry> m_Devices{kMemVR};
};

XRInputDeviceRegistry& GetXRInputDeviceRegistry();
