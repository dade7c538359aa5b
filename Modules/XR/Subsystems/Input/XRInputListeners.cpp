/*
 * Keeps three views of the XR devices: definitions of devices that have left, a queue of
 * connection events for scripts, and the tracked nodes with an event queue of their own. Each of
 * the three listeners adds itself to the input registry on construction and leaves it on
 * destruction. In the two with queues, device callbacks only record and the update callback
 * delivers to a script method, which the receiver looks up on first need and again after scripting
 * has been initialized anew.
 */
#include "Modules/XR/Subsystems/Input/XRInputListeners.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodLookup.h"

namespace XRInputListenersCpp
{
constexpr const char* kScriptAssembly = "QuarnEngine.dll";
constexpr const char* kScriptNamespace = "QuarnEngine.XR";

// One row of the tracking table: the role it applies to, its usages (position, rotation, velocity,
// angular velocity, acceleration, angular acceleration) and the node they describe.
struct TrackingRow
{
    XRInputDeviceRole role;
    const char* usages[XRTrackedNode::kMotionUsageCount];
    XRNode node;
};

// Adjacent string literals join, so the prefix "Device" gives "DevicePosition", "DeviceRotation"
// and so on. The order must match the motion feature slots of a node, which are filled by the same
// index.
#define QUARN_XR_MOTION_USAGES(prefix)                                                                                 \
    {                                                                                                                  \
        prefix "Position", prefix "Rotation", prefix "Velocity", prefix "AngularVelocity", prefix "Acceleration",      \
            prefix "AngularAcceleration"                                                                               \
    }

// Rows are tested one by one and each match makes its own node: a Generic device with the usages
// LeftEyeRotation and DeviceRotation gets a LeftEye and a Head node.
const TrackingRow kTrackingTable[] = {
    {XRInputDeviceRole::Generic, QUARN_XR_MOTION_USAGES("LeftEye"), XRNode::LeftEye},
    {XRInputDeviceRole::Generic, QUARN_XR_MOTION_USAGES("RightEye"), XRNode::RightEye},
    {XRInputDeviceRole::Generic, QUARN_XR_MOTION_USAGES("CenterEye"), XRNode::CenterEye},
    {XRInputDeviceRole::Generic, QUARN_XR_MOTION_USAGES("Camera"), XRNode::CenterEye},
    {XRInputDeviceRole::Generic, QUARN_XR_MOTION_USAGES("Device"), XRNode::Head},
    {XRInputDeviceRole::LeftHanded, QUARN_XR_MOTION_USAGES("Device"), XRNode::LeftHand},
    {XRInputDeviceRole::RightHanded, QUARN_XR_MOTION_USAGES("Device"), XRNode::RightHand},
    {XRInputDeviceRole::TrackedDeviceA, QUARN_XR_MOTION_USAGES("Device"), XRNode::GameController},
    {XRInputDeviceRole::TrackedDeviceB, QUARN_XR_MOTION_USAGES("Device"), XRNode::TrackingReference},
    {XRInputDeviceRole::TrackedDeviceC, QUARN_XR_MOTION_USAGES("Device"), XRNode::HardwareTracker},
};
#undef QUARN_XR_MOTION_USAGES

constexpr size_t kRotationUsage = 1;
// Indexed by the XRNode number, so the order has to follow the enum from its start up to Head.
const char* const kNodeLabels[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};

template <class Event, class AddArguments>
void DeliverEvents(dynamic_array<Event>& queue, XRScriptReceiver& receiver, AddArguments addArguments)
{
    if (queue.empty())
        return;
    dynamic_array<Event> events(kMemVR);
    // Taking the events out first lets a script cause new ones while this batch runs: they land in
    // the emptied queue and wait for the next delivery. It also means that a batch is dropped when
    // no method is found, which keeps the queue from growing without scripting.
    events.swap(queue);
    ScriptingMethodPtr method = receiver.Resolve();
    if (method == nullptr)
        return;
    for (const Event& event : events)
    {
        ScriptingInvocation invocation(method);
        addArguments(invocation, event);
        // The invocation logs an exception itself; the next event follows.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}
} // namespace XRInputListenersCpp

// --- XRDisconnectedDeviceInfo ---

XRDisconnectedDeviceInfo::XRDisconnectedDeviceInfo()
{
    GetXRInputSubsystemRegistry().AddListener(this);
}

XRDisconnectedDeviceInfo::~XRDisconnectedDeviceInfo()
{
    if (XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated())
        registry->RemoveListener(this);
    for (QuarnXRInputDeviceDefinition* device : m_Devices)
        QUARN_DELETE(device, kMemVR);
}

// Stops at the first match, which is enough because a copy is added only after the old one with
// its id is forgotten.
void XRDisconnectedDeviceInfo::Forget(uint64_t deviceId)
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (m_Devices[i]->m_DeviceId == deviceId)
        {
            QUARN_DELETE(m_Devices[i], kMemVR);
            m_Devices.erase(m_Devices.begin() + i);
            return;
        }
}

void XRDisconnectedDeviceInfo::OnDeviceConnected(XRInputDevice* device)
{
    if (device != nullptr)
        Forget(device->m_DeviceId);
}

void XRDisconnectedDeviceInfo::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    Forget(device->m_DeviceId);
    // Only the definition is copied, so the list does not depend on the device object staying
    // alive.
    QuarnXRInputDeviceDefinition* copy = QUARN_NEW(QuarnXRInputDeviceDefinition, kMemVR);
    copy->CopyDefinitionFrom(*device);
    m_Devices.push_back(copy);
}

// --- XRScriptReceiver ---

XRScriptReceiver::XRScriptReceiver(const char* className, const char* methodName)
    : m_ClassName(className), m_MethodName(methodName)
{
    GetGlobalCallbacks().didInitializeScripting.Register(&RequestResolve, this);
}

XRScriptReceiver::~XRScriptReceiver()
{
    GetGlobalCallbacks().didInitializeScripting.Unregister(&RequestResolve, this);
}

// Only sets a flag; the lookup itself waits for the next Resolve.
void XRScriptReceiver::RequestResolve(void* userData)
{
    static_cast<XRScriptReceiver*>(userData)->m_Resolve = true;
}

ScriptingMethodPtr XRScriptReceiver::Resolve()
{
    // Without a scripting manager even a cached method is withheld. A lookup that found nothing
    // leaves m_Method null, so it is tried again on the next delivery.
    if (GetScriptingManagerPtr() == nullptr)
        return nullptr;
    if (m_Method == nullptr || m_Resolve)
    {
        m_Method = FindScriptMethodByNames(XRInputListenersCpp::kScriptAssembly, XRInputListenersCpp::kScriptNamespace,
                                           m_ClassName, m_MethodName);
        m_Resolve = false;
    }
    return m_Method;
}

// --- XRInputDevices ---

XRInputDevices::XRInputDevices() : m_Receiver("InputDevices", "InvokeConnectionEvent")
{
    GetXRInputSubsystemRegistry().AddListener(this);
}

XRInputDevices::~XRInputDevices()
{
    if (XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated())
        registry->RemoveListener(this);
}

void XRInputDevices::OnDeviceConnected(XRInputDevice* device)
{
    if (device != nullptr)
        m_Queue.push_back(XRConnectionEvent{true, device->m_DeviceId});
}

void XRInputDevices::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device != nullptr)
        m_Queue.push_back(XRConnectionEvent{false, device->m_DeviceId});
}

void XRInputDevices::OnUpdate(XRInputUpdateType updateType)
{
    // Connection events go out on the Dynamic update alone; on another update they stay queued in
    // their order.
    if (updateType != XRInputUpdateType::Dynamic)
        return;
    XRInputListenersCpp::DeliverEvents(m_Queue, m_Receiver,
                                       [](ScriptingInvocation& invocation, const XRConnectionEvent& event)
                                       {
                                           // The order and types of the arguments have to match
                                           // the script method. The id keeps its 64 bits but reads
                                           // as negative when the top one is set.
                                           invocation.AddInt64(static_cast<int64_t>(event.m_DeviceId));
                                           invocation.AddBoolean(event.m_Connected);
                                       });
}

// --- XRInputTracking ---

XRInputTracking::XRInputTracking() : m_Receiver("InputTracking", "InvokeTrackingEvent")
{
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.sceneLoadFinished.Register(&OnSceneLoaded, this);
    global.firstSceneLoading.Register(&OnSceneLoaded, this);
    GetXRInputSubsystemRegistry().AddListener(this);
}

XRInputTracking::~XRInputTracking()
{
    if (XRInputSubsystemRegistry* registry = GetXRInputSubsystemRegistryIfCreated())
        registry->RemoveListener(this);
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.sceneLoadFinished.Unregister(&OnSceneLoaded, this);
    global.firstSceneLoading.Unregister(&OnSceneLoaded, this);
}

void XRInputTracking::OnSceneLoaded(void* userData)
{
    static_cast<XRInputTracking*>(userData)->EnableTracking();
}

void XRInputTracking::OnDeviceConnected(XRInputDevice* device)
{
    using namespace XRInputListenersCpp;
    if (device == nullptr)
        return;
    for (const TrackingRow& row : kTrackingTable)
    {
        // A role match is not enough: without the row's rotation usage the device gets no node for
        // it.
        if (device->m_Role != static_cast<int32_t>(row.role) ||
            FindFeatureByUsage(*device, row.usages[kRotationUsage]) < 0)
            continue;
        XRTrackedNode& node = m_Nodes.emplace_back();
        const int32_t nodeNumber = static_cast<int32_t>(row.node);
        // Nodes up to Head add a label to the device name, as in "Name - Left Eye"; the label
        // array ends there, so higher nodes use the device name alone.
        if (nodeNumber <= static_cast<int32_t>(XRNode::Head))
            node.m_DisplayName.assign(Format("%s - %s", device->m_Name.c_str(), kNodeLabels[nodeNumber]).c_str());
        else
            node.m_DisplayName.assign(device->m_Name.c_str());
        node.m_Node = row.node;
        node.m_DeviceId = device->m_DeviceId;
        // The update reads the tracked button through this pointer, so the node must be removed
        // before the device object goes.
        node.m_Device = device;
        // Indices are looked up once here and reused later; a usage the device lacks is stored as
        // -1.
        for (size_t i = 0; i < XRTrackedNode::kMotionUsageCount; ++i)
            node.m_MotionFeatures[i] = FindFeatureByUsage(*device, row.usages[i]);
        node.m_TrackingStateFeature = FindFeatureByUsage(*device, "TrackingState");
        node.m_IsTrackedFeature = FindFeatureByUsage(*device, "IsTracked");
        m_Queue.push_back(XRTrackingEvent{XRTrackingEventType::NodeAdded, row.node, device->m_DeviceId, false});
    }
}

void XRInputTracking::OnDeviceDisconnected(XRInputDevice* device)
{
    if (device == nullptr)
        return;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        const XRTrackedNode& node = m_Nodes[i];
        if (node.m_DeviceId != device->m_DeviceId)
        {
            ++i;
            continue;
        }
        // A tracked node reports its loss before its removal, so the receiver sees the pair in
        // that order.
        if (node.m_Tracked)
            m_Queue.push_back(XRTrackingEvent{XRTrackingEventType::TrackingLost, node.m_Node, node.m_DeviceId, true});
        m_Queue.push_back(XRTrackingEvent{XRTrackingEventType::NodeRemoved, node.m_Node, node.m_DeviceId, node.m_Tracked});
        // The erase comes last because node refers into the array. The index stays, since the
        // following node slides into this place.
        m_Nodes.erase(m_Nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(XRInputUpdateType)
{
    if (!m_TrackingEnabled)
        return;
    for (XRTrackedNode& node : m_Nodes)
    {
        // A device without the feature counts as tracked. Where the feature exists, a failed read
        // counts as not tracked.
        bool tracked = true;
        if (node.m_IsTrackedFeature >= 0)
        {
            bool value = false;
            tracked = ReadButton(*node.m_Device, node.m_IsTrackedFeature, value) && value;
        }
        // Only changes are queued: for a node that starts untracked, the values true, true, false
        // over three updates give one acquired and one lost event.
        if (tracked == node.m_Tracked)
            continue;
        node.m_Tracked = tracked;
        m_Queue.push_back(XRTrackingEvent{tracked ? XRTrackingEventType::TrackingAcquired
                                                  : XRTrackingEventType::TrackingLost,
                                          node.m_Node, node.m_DeviceId, tracked});
    }
    Deliver();
}

void XRInputTracking::Deliver()
{
    // The native observer goes first because the script delivery empties the queue; it is told
    // even when no script method can be found.
    if (m_Observer != nullptr)
        for (const XRTrackingEvent& event : m_Queue)
            m_Observer(m_ObserverData, event);
    XRInputListenersCpp::DeliverEvents(m_Queue, m_Receiver,
                                       [](ScriptingInvocation& invocation, const XRTrackingEvent& event)
                                       {
                                           invocation.AddInt(static_cast<int32_t>(event.m_Type));
                                           invocation.AddInt(static_cast<int32_t>(event.m_Node));
                                           invocation.AddInt64(static_cast<int64_t>(event.m_DeviceId));
                                           invocation.AddBoolean(event.m_Tracked);
                                       });
}
