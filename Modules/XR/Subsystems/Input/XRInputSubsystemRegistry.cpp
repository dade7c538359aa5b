/*
 * Links XR input subsystems to the listeners that follow their devices. Connections and
 * disconnections are filtered by device id and passed to the listeners in the order they were
 * added, while player loop callbacks drive the updates. The upper 32 bits of a 64-bit device id
 * are the index of its subsystem, which is how lookups and commands find their target. Published
 * device definitions form a separate list with 32-bit ids, and changing it notifies no listener.
 */
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"

#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace XRInputSubsystemRegistryCpp
{
constinit RuntimeStatic<XRInputSubsystemRegistry, RuntimeStaticCreation::AtStartup> s_Registry(
    kMemVR, XRInputSubsystemRegistry::kStaticOrder);

void UpdateDynamic(void* userData)
{
    static_cast<XRInputSubsystemRegistry*>(userData)->Update(XRInputUpdateType::Dynamic);
}

void UpdateBeforeRender(void* userData)
{
    static_cast<XRInputSubsystemRegistry*>(userData)->Update(XRInputUpdateType::BeforeRender);
}

void ResetRegistry(void* userData)
{
    static_cast<XRInputSubsystemRegistry*>(userData)->Reset();
}

template <class T> bool Contains(const dynamic_array<T>& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

template <class T> void EraseFirst(dynamic_array<T>& items, const T& item)
{
    auto found = std::find(items.begin(), items.end(), item);
    if (found != items.end())
        items.erase(found);
}
} // namespace XRInputSubsystemRegistryCpp

XRInputSubsystemRegistry::XRInputSubsystemRegistry()
{
    using namespace XRInputSubsystemRegistryCpp;
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    // Removing the pair first keeps it from being entered twice.
    callbacks.update.Unregister(&UpdateDynamic, this);
    callbacks.update.Register(&UpdateDynamic, this);
    callbacks.frameStarted.Unregister(&UpdateBeforeRender, this);
    callbacks.frameStarted.Register(&UpdateBeforeRender, this);
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.beforeDomainUnload.Register(&ResetRegistry, this);
    global.playerQuitting.Register(&ResetRegistry, this);
}

XRInputSubsystemRegistry::~XRInputSubsystemRegistry()
{
    using namespace XRInputSubsystemRegistryCpp;
    // The lists' object is created before the registry and destroyed after it.
    XRPlayerLoopCallbacks& callbacks = GetXRPlayerLoopCallbacks();
    // Each callback was registered with this object's address, so one left behind would be called
    // with a dangling pointer.
    callbacks.update.Unregister(&UpdateDynamic, this);
    callbacks.frameStarted.Unregister(&UpdateBeforeRender, this);
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.beforeDomainUnload.Unregister(&ResetRegistry, this);
    global.playerQuitting.Unregister(&ResetRegistry, this);
}

// The returned index is what SubsystemOf expects in the upper half of the subsystem's device ids.
// Slots of removed subsystems are not reused.
uint32_t XRInputSubsystemRegistry::AddSubsystem(IXRInputSubsystem* subsystem)
{
    m_Subsystems.push_back(subsystem);
    return static_cast<uint32_t>(m_Subsystems.size() - 1);
}

// Clears the slot instead of erasing it: erasing would shift later subsystems down and make their
// devices' ids point to the wrong one.
void XRInputSubsystemRegistry::RemoveSubsystem(IXRInputSubsystem* subsystem)
{
    for (IXRInputSubsystem*& entry : m_Subsystems)
        if (entry == subsystem)
            entry = nullptr;
}

void XRInputSubsystemRegistry::DeviceConnected(XRInputDevice* device)
{
    if (device == nullptr || XRInputSubsystemRegistryCpp::Contains(m_ConnectedDevices, device->m_DeviceId))
        return;
    // Recorded before the listeners hear of it, so a repeated report from inside a handler is
    // ignored.
    m_ConnectedDevices.push_back(device->m_DeviceId);
    // Walking by index stays valid if a handler adds a listener and the array moves.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceConnected(device);
}

void XRInputSubsystemRegistry::DeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr || !XRInputSubsystemRegistryCpp::Contains(m_ConnectedDevices, device->m_DeviceId))
        return;
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceDisconnected(device);
    // Removed last, so the device still counts as connected while the listeners handle its
    // departure.
    XRInputSubsystemRegistryCpp::EraseFirst(m_ConnectedDevices, device->m_DeviceId);
}

IXRInputSubsystem* XRInputSubsystemRegistry::SubsystemOf(uint64_t deviceId) const
{
    const uint64_t index = deviceId >> 32;
    // Id 0x0000000200000005 gives index 2. An index past the end and the slot of a removed
    // subsystem both give null.
    return index < m_Subsystems.size() ? m_Subsystems[index] : nullptr;
}

XRInputDevice* XRInputSubsystemRegistry::GetDevice(uint64_t deviceId) const
{
    IXRInputSubsystem* subsystem = SubsystemOf(deviceId);
    return subsystem != nullptr ? subsystem->GetDevice(deviceId) : nullptr;
}

// Returns the subsystem's own result unchanged, or kXRDeviceCommandNoSubsystem when the id leads
// to none; the buffer is then left untouched.
int32_t XRInputSubsystemRegistry::SendDeviceCommand(uint32_t command, uint64_t deviceId, void* buffer,
                                                    uint32_t size) const
{
    IXRInputSubsystem* subsystem = SubsystemOf(deviceId);
    return subsystem != nullptr ? subsystem->SendDeviceCommand(command, deviceId, buffer, size)
                                : kXRDeviceCommandNoSubsystem;
}

void XRInputSubsystemRegistry::Update(XRInputUpdateType updateType)
{
    // Subsystems go first so that listeners see the state of this update, not the last one.
    for (size_t i = 0; i < m_Subsystems.size(); ++i)
        if (m_Subsystems[i] != nullptr)
            m_Subsystems[i]->Update(updateType);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnUpdate(updateType);
}

// Runs before a domain unload and when the player quits. Only the listeners are told; subsystems,
// connected ids and published definitions stay as they are.
void XRInputSubsystemRegistry::Reset()
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnReset();
}

// A listener that joins late is told of the connected devices in the order they connected. Adding
// it again does nothing, so it gets no second round of connections.
void XRInputSubsystemRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (listener == nullptr || XRInputSubsystemRegistryCpp::Contains(m_Listeners, listener))
        return;
    m_Listeners.push_back(listener);
    // A copy: a listener's connection handling must not disturb the walk.
    dynamic_array<uint64_t> connected(m_ConnectedDevices, kMemTempAlloc);
    // An id whose subsystem is gone, or no longer knows the device, is skipped.
    for (uint64_t id : connected)
        if (XRInputDevice* device = GetDevice(id))
            listener->OnDeviceConnected(device);
}

void XRInputSubsystemRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    XRInputSubsystemRegistryCpp::EraseFirst(m_Listeners, listener);
}

// The first definition published for an id stays until RemoveDevice. Only the pointer is stored,
// so the definition must outlive its entry.
void XRInputSubsystemRegistry::AddDevice(uint32_t deviceId, const QuarnXRInputDeviceDefinition* definition)
{
    if (FindDevice(deviceId) == nullptr)
        m_PublishedDevices.push_back(PublishedDevice{deviceId, definition});
}

// An unknown id changes nothing.
void XRInputSubsystemRegistry::RemoveDevice(uint32_t deviceId)
{
    for (size_t i = 0; i < m_PublishedDevices.size(); ++i)
        if (m_PublishedDevices[i].m_DeviceId == deviceId)
        {
            m_PublishedDevices.erase(m_PublishedDevices.begin() + i);
            return;
        }
}

const QuarnXRInputDeviceDefinition* XRInputSubsystemRegistry::FindDevice(uint32_t deviceId) const
{
    for (const PublishedDevice& entry : m_PublishedDevices)
        if (entry.m_DeviceId == deviceId)
            return entry.m_Definition;
    return nullptr;
}

XRInputSubsystemRegistry& GetXRInputSubsystemRegistry()
{
    return *XRInputSubsystemRegistryCpp::s_Registry;
}

// Returns null when the registry does not exist, which lets a listener's destructor skip its
// removal.
XRInputSubsystemRegistry* GetXRInputSubsystemRegistryIfCreated()
{
    return XRInputSubsystemRegistryCpp::s_Registry.GetIfCreated();
}

void RegisterXRInputSubsystemRegistryStatic()
{
    XRInputSubsystemRegistryCpp::s_Registry.SetAllocationNames("VR", "XRInputSubsystemRegistry");
    XRInputSubsystemRegistryCpp::s_Registry.Register();
}
