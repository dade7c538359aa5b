/*
 * Constructing the object registers it and fixes the index that goes into its device IDs. A test
 * then calls AddDevice to lay out features and their zeroed state, Connect to announce the device,
 * and SetButton or SetAxis to write the bytes that a feature's usage leads to. The registry is
 * given raw pointers while ownership stays here, so destruction disconnects the devices before it
 * removes the subsystem.
 */
#pragma once
// An XR input subsystem of the tests' own: it owns its devices, connects, updates and disconnects
// them through the XR input registry, and lets a test write their state bytes.
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include <cstring>
#include <memory>
#include <vector>

class XRTestInputSubsystem final : public IXRInputSubsystem
{
public:
    explicit XRTestInputSubsystem(XRInputSubsystemRegistry& registry = GetXRInputSubsystemRegistry())
        : m_Registry(registry), m_Index(registry.AddSubsystem(this))
    {
    }
    ~XRTestInputSubsystem()
    {
        for (auto& device : m_Devices)
            m_Registry.DeviceDisconnected(device.get());
        m_Registry.RemoveSubsystem(this);
    }

    // A device of the role with the features (name, type, usage); each feature's state follows the
    // one before it, 8 bytes apart.
    struct Feature
    {
        const char* usage;
        int32_t type;
    };
    XRInputDevice& AddDevice(const char* name, int32_t role, std::initializer_list<Feature> features)
    {
        auto device = std::make_unique<XRInputDevice>();
        device->SetName(name);
        device->SetRole(role);
        // The subsystem index fills the upper 32 bits and a count from one the lower, so the
        // second device of index 3 gets 0x0000000300000002.
        device->m_DeviceId = (uint64_t(m_Index) << 32) | uint64_t(m_Devices.size() + 1);
        for (const Feature& feature : features)
        {
            device->AddFeatureWithUsage(feature.usage, feature.type, feature.usage);
            // The offset is taken before the state grows: on an empty state, three features start
            // at 0, 8 and 16.
            device->m_FeatureOffsets.push_back(uint32_t(device->m_State.size()));
            device->m_State.resize_initialized(device->m_State.size() + 8, 0);
        }
        m_Devices.push_back(std::move(device));
        // The reference survives later AddDevice calls, because a growing vector moves the
        // unique_ptrs and not the devices.
        return *m_Devices.back();
    }
    void Connect(XRInputDevice& device) { m_Registry.DeviceConnected(&device); }
    void Disconnect(XRInputDevice& device) { m_Registry.DeviceDisconnected(&device); }

    static void SetButton(XRInputDevice& device, const char* usage, bool pressed)
    {
        device.m_State[device.m_FeatureOffsets[FindFeatureByUsage(device, usage)]] = pressed ? 1 : 0;
    }
    static void SetAxis(XRInputDevice& device, const char* usage, float x, float y = 0.0f)
    {
        // Two floats fill the feature's 8 bytes, x at 0 and y at 4. The usage must be one the
        // device was given.
        uint8_t* bytes = device.m_State.data() + device.m_FeatureOffsets[FindFeatureByUsage(device, usage)];
        std::memcpy(bytes, &x, sizeof(x));
        std::memcpy(bytes + sizeof(x), &y, sizeof(y));
    }

    void Update(XRInputUpdateType) override { ++m_Updates; }
    int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void*, uint32_t) override
    {
        // Recorded even when the device is unknown and the answer is 3.
        m_LastCommand = command;
        return GetDevice(deviceId) != nullptr ? 0 : 3;
    }
    XRInputDevice* GetDevice(uint64_t deviceId) override
    {
        for (auto& device : m_Devices)
            if (device->m_DeviceId == deviceId)
                return device.get();
        return nullptr;
    }

    uint32_t GetIndex() const { return m_Index; }
    int m_Updates = 0;
    uint32_t m_LastCommand = 0;

private:
    XRInputSubsystemRegistry& m_Registry;
    uint32_t m_Index;
    std::vector<std::unique_ptr<XRInputDevice>> m_Devices;
};
