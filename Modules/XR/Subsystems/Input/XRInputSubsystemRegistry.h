#pragma once
// The XR input subsystems, the ids of their connected devices and the listeners every connection,
// disconnection and update fans out to, in registration order. A device id's high half is its
// subsystem's index here, so commands and device look-ups route by id. The registry also lists the
// definitions the VR input subsystem publishes while its enabled flag is set. A runtime static
// created at start (order -1), before its listeners; it raises its update from the XR update step
// (type 0) and the frame-started hook (type 1). Main thread.
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include <cstdint>

enum class XRInputUpdateType : int32_t
{
    Dynamic = 0,      // the XR update step
    BeforeRender = 1, // the frame-started hook
};

class IXRInputSubsystem
{
public:
    virtual void Update(XRInputUpdateType updateType) = 0;
    // 0 when handled.
    virtual int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t size) = 0;
    virtual void Start() {}
    virtual void Stop() {}
    // Null for an id the subsystem does not know.
    virtual XRInputDevice* GetDevice(uint64_t deviceId) = 0;

protected:
    ~IXRInputSubsystem() = default;
};

// A listener adds itself to the registry when made (and hears of the devices already connected)
// and leaves when destroyed.
class IXRInputSubsystemListener
{
public:
    IXRInputSubsystemListener() = default;
    IXRInputSubsystemListener(const IXRInputSubsystemListener&) = delete;
    IXRInputSubsystemListener& operator=(const IXRInputSubsystemListener&) = delete;
    virtual ~IXRInputSubsystemListener() = default;
    virtual void OnReset() = 0;
    virtual void OnDeviceConnected(XRInputDevice* device) = 0;
    virtual void OnDeviceDisconnected(XRInputDevice* device) = 0;
    virtual void OnUpdate(XRInputUpdateType updateType) = 0;
};

// The answer of a device command no subsystem takes.
constexpr int32_t kXRDeviceCommandNoSubsystem = 1;

class XRInputSubsystemRegistry
{
public:
    static constexpr int32_t kStaticOrder = -1;

    XRInputSubsystemRegistry();
    ~XRInputSubsystemRegistry();
    XRInputSubsystemRegistry(const XRInputSubsystemRegistry&) = delete;
    XRInputSubsystemRegistry& operator=(const XRInputSubsystemRegistry&) = delete;

    // The subsystem's index, the high half of its devices' ids; the subsystem stays its owner's.
    uint32_t AddSubsystem(IXRInputSubsystem* subsystem);
    // Leaves a null entry, so the other subsystems keep their indices.
    void RemoveSubsystem(IXRInputSubsystem* subsystem);

    // A device already connected is ignored.
    void DeviceConnected(XRInputDevice* device);
    // A device not connected is ignored; the listeners hear of it before its id goes.
    void DeviceDisconnected(XRInputDevice* device);
    XRInputDevice* GetDevice(uint64_t deviceId) const;
    int32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t size) const;
    void Update(XRInputUpdateType updateType);
    void Reset();
    const dynamic_array<uint64_t>& GetConnectedDeviceIds() const { return m_ConnectedDevices; }

    // Each listener once; a listener added late hears of every device already connected.
    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);
    const dynamic_array<IXRInputSubsystemListener*>& GetListeners() const { return m_Listeners; }

    // --- the definitions the VR input subsystem publishes, each once by its 32-bit id ---
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    // Skipped when a device with that id is present; the definition stays the caller's.
    void AddDevice(uint32_t deviceId, const QuarnXRInputDeviceDefinition* definition);
    void RemoveDevice(uint32_t deviceId);
    const QuarnXRInputDeviceDefinition* FindDevice(uint32_t deviceId) const;
    size_t GetDeviceCount() const { return m_PublishedDevices.size(); }

private:
    struct PublishedDevice
    {
        uint32_t m_DeviceId;
        const QuarnXRInputDeviceDefinition* m_Definition;
    };
    IXRInputSubsystem* SubsystemOf(uint64_t deviceId) const;

    dynamic_array<IXRInputSubsystem*> m_Subsystems{kMemVR};
    dynamic_array<uint64_t> m_ConnectedDevices{kMemVR};
    dynamic_array<IXRInputSubsystemListener*> m_Listeners{kMemVR};
    bool m_Enabled = true;
    dynamic_array<PublishedDevice> m_PublishedDevices{kMemVR};
};

XRInputSubsystemRegistry& GetXRInputSubsystemRegistry();
// The registry when it exists; never creates it (listeners leaving at exit).
XRInputSubsystemRegistry* GetXRInputSubsystemRegistryIfCreated();
void RegisterXRInputSubsystemRegistryStatic();
