#pragma once
// Three of the XR input registry's listeners: the definitions of disconnected devices, the
// connection events for script code, and the tracked nodes with their tracking events for script
// code. Script events wait in a queue until the next dynamic update, which hands them to the script
// receiver when one exists and drops them otherwise. Main thread.
#include "Modules/XR/Subsystems/Input/XRInputSubsystemRegistry.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// Remembers the definition of each disconnected device until it connects again.
class XRDisconnectedDeviceInfo final : public IXRInputSubsystemListener
{
public:
    XRDisconnectedDeviceInfo();
    ~XRDisconnectedDeviceInfo() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(XRInputUpdateType) override {}

    const dynamic_array<QuarnXRInputDeviceDefinition*>& GetDevices() const { return m_Devices; }

private:
    void Forget(uint64_t deviceId);
    dynamic_array<QuarnXRInputDeviceDefinition*> m_Devices{kMemVR};
};

// A script method found by class and name, resolved again after the script assemblies reload.
class XRScriptReceiver
{
public:
    XRScriptReceiver(const char* className, const char* methodName);
    ~XRScriptReceiver();
    XRScriptReceiver(const XRScriptReceiver&) = delete;
    XRScriptReceiver& operator=(const XRScriptReceiver&) = delete;
    // The method, resolved when a scripting manager exists; null without one or without the class.
    ScriptingMethodPtr Resolve();

private:
    static void RequestResolve(void* userData);
    const char* m_ClassName;
    const char* m_MethodName;
    ScriptingMethodPtr m_Method = nullptr;
    bool m_Resolve = true;
};

struct XRConnectionEvent
{
    bool m_Connected = false;
    uint64_t m_DeviceId = 0;
};

class XRInputDevices final : public IXRInputSubsystemListener
{
public:
    XRInputDevices();
    ~XRInputDevices() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(XRInputUpdateType updateType) override;

    const dynamic_array<XRConnectionEvent>& GetQueue() const { return m_Queue; }

private:
    dynamic_array<XRConnectionEvent> m_Queue{kMemVR};
    XRScriptReceiver m_Receiver;
};

enum class XRNode : int32_t
{
    LeftEye = 0,
    RightEye = 1,
    CenterEye = 2,
    Head = 3,
    LeftHand = 4,
    RightHand = 5,
    GameController = 6,
    TrackingReference = 7,
    HardwareTracker = 8,
};

enum class XRTrackingEventType : int32_t
{
    NodeAdded = 0,
    NodeRemoved = 1,
    TrackingAcquired = 2,
    TrackingLost = 3,
};

struct XRTrackedNode
{
    static constexpr size_t kMotionUsageCount = 6; // position, rotation, velocity, angular velocity, accelerations
    core::string m_DisplayName{kMemVR};
    XRNode m_Node = XRNode::LeftEye;
    uint64_t m_DeviceId = 0;
    XRInputDevice* m_Device = nullptr;
    int32_t m_MotionFeatures[kMotionUsageCount] = {-1, -1, -1, -1, -1, -1};
    int32_t m_TrackingStateFeature = -1;
    int32_t m_IsTrackedFeature = -1;
    bool m_Tracked = false;
};

struct XRTrackingEvent
{
    XRTrackingEventType m_Type = XRTrackingEventType::NodeAdded;
    XRNode m_Node = XRNode::LeftEye;
    uint64_t m_DeviceId = 0;
    bool m_Tracked = false;
};

class XRInputTracking final : public IXRInputSubsystemListener
{
public:
    XRInputTracking();
    ~XRInputTracking() override;

    void OnReset() override {}
    void OnDeviceConnected(XRInputDevice* device) override;
    void OnDeviceDisconnected(XRInputDevice* device) override;
    void OnUpdate(XRInputUpdateType updateType) override;

    // Set by the scene-loaded notifications; updates look at tracking only once it is set.
    void EnableTracking() { m_TrackingEnabled = true; }
    bool IsTrackingEnabled() const { return m_TrackingEnabled; }
    const dynamic_array<XRTrackedNode>& GetNodes() const { return m_Nodes; }
    const dynamic_array<XRTrackingEvent>& GetQueue() const { return m_Queue; }
    // Sees every event as it is delivered, whether a script receiver exists or not.
    using DeliveryObserver = void (*)(void* userData, const XRTrackingEvent& event);
    void SetDeliveryObserver(DeliveryObserver observer, void* userData)
    {
        m_Observer = observer;
        m_ObserverData = userData;
    }

private:
    static void OnSceneLoaded(void* userData);
    void Deliver();

    dynamic_array<XRTrackedNode> m_Nodes{kMemVR};
    dynamic_array<XRTrackingEvent> m_Queue{kMemVR};
    XRScriptReceiver m_Receiver;
    bool m_TrackingEnabled = false;
    DeliveryObserver m_Observer = nullptr;
    void* m_ObserverData = nullptr;
};
