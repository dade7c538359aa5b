/*
 * Keeps an output's source, queued notifications and receivers, and carries them through an
 * evaluation. A new source is stored as a handle and flagged, and FinishEvaluation later lets the
 * output kind apply it. Pushed notifications wait, with the graph flagged, until
 * DeliverNotifications calls the receivers and empties the queue. Destroy runs the kind's hook and
 * then gives up the script objects and the handle node; the destructor repeats those releases for
 * whatever is still held.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

PlayableOutput::PlayableOutput(PlayableGraph& graph, int32_t kind)
    : m_Graph(graph), m_Kind(kind), m_Notifications(kMemDirector), m_Receivers(kMemDirector)
{
}

// Does not call OnDestroy: the derived part is already gone here, so the kind's override could not
// be reached. After Destroy the node pointer is null and the node is not released twice.
PlayableOutput::~PlayableOutput()
{
    ReleaseScriptObjects();
    if (m_HandleNode != nullptr)
        ReleaseHandleNode(m_HandleNode);
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    // The node is acquired on the first request and shared by later handles, which pair it with
    // its current version.
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(HandleNodePool::kOutputs, this);
    m_HandleNode->m_Target = this;
    return PlayableOutputHandle{m_HandleNode, m_HandleNode->m_Version};
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable != nullptr && playable->GetKind() != kPlayableKindAny && playable->GetKind() != m_Kind)
        return false;
    const PlayableHandle source = playable != nullptr ? playable->GetHandle() : PlayableHandle();
    // Setting the same source again succeeds without flagging a change, so it does not cause
    // another OnSourceChanged.
    if (source == m_Source)
        return true;
    m_Source = source;
    m_SourceChanged = true;
    m_Graph.MarkChanged();
    return true;
}

Playable* PlayableOutput::GetValidSource() const
{
    return ResolvePlayable(m_Source);
}

PlayableHandle PlayableOutput::GetSourcePlayableHandle() const
{
    return GetValidSource() != nullptr ? m_Source : PlayableHandle();
}

void PlayableOutput::ValidateSource()
{
    // Going through the setter flags the loss as a source change. An output that already has the
    // null handle compares equal there and stays unflagged.
    if (GetValidSource() == nullptr)
        SetSourcePlayable(nullptr);
}

void PlayableOutput::SetUserData(ScriptingObjectPtr userData)
{
    m_UserData.Release();
    m_UserData.AcquireStrong(userData);
}

void PlayableOutput::PushNotification(PlayableHandle origin, ScriptingObjectPtr notification,
                                      ScriptingObjectPtr context)
{
    PendingPlayableNotification& pending = m_Notifications.emplace_back();
    pending.m_Origin = origin;
    pending.m_Notification.AcquireStrong(notification);
    pending.m_Context.AcquireStrong(context);
    m_Graph.MarkNotificationsWaiting();
}

bool PlayableOutput::AddNotificationReceiver(ScriptingObjectPtr receiver, ScriptingMethodPtr onNotify)
{
    if (receiver == nullptr || onNotify == nullptr)
        return false;
    for (const PlayableNotificationReceiver& existing : m_Receivers)
    {
        // A dead entry resolves to null, so it cannot match the non-null receiver being added;
        // delivery removes it later.
        if (existing.m_Receiver.Resolve() == receiver)
            return false;
    }
    PlayableNotificationReceiver& added = m_Receivers.emplace_back();
    added.m_Receiver.AcquireWeak(receiver);
    added.m_OnNotify = onNotify;
    return true;
}

void PlayableOutput::ClearNotificationReceivers()
{
    for (PlayableNotificationReceiver& receiver : m_Receivers)
        receiver.m_Receiver.Release();
    m_Receivers.clear();
}

void PlayableOutput::ReleaseScriptObjects()
{
    m_UserData.Release();
    for (PendingPlayableNotification& pending : m_Notifications)
    {
        pending.m_Notification.Release();
        pending.m_Context.Release();
    }
    m_Notifications.clear();
    ClearNotificationReceivers();
}

void PlayableOutput::FinishEvaluation()
{
    if (!m_SourceChanged)
        return;
    // The flag is cleared only after the hook, so HasSourceChanged still reads true inside it.
    OnSourceChanged();
    m_SourceChanged = false;
}

void PlayableOutput::Destroy()
{
    // The hook comes first, while the user data, the receivers and the output's handle can still
    // be used.
    OnDestroy();
    ReleaseScriptObjects();
    if (m_HandleNode != nullptr)
    {
        ReleaseHandleNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
}

namespace PlayableOutputCpp
{
enum class ReceiverState
{
    kGone,
    kSkipped,
    kReady,
};

// Sorts a receiver for delivery. A script object that is not a component is ready as long as it
// lives; a component also needs its native object, and must be enabled and active, otherwise it is
// skipped but stays registered.
ReceiverState StateOf(const PlayableNotificationReceiver& receiver)
{
    ScriptingObjectPtr object = receiver.m_Receiver.Resolve();
    if (object == nullptr)
        return ReceiverState::kGone;
    const CoreScriptingClasses* classes = GetCoreScriptingClasses();
    if (classes == nullptr || classes->component == nullptr ||
        !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), classes->component))
        return ReceiverState::kReady;
    Object* native = ScriptingObjectWithIntPtrField<Object>(object).GetPtr();
    if (native == nullptr || !native->Is<Component>())
        return ReceiverState::kGone;
    const Component& component = *static_cast<Component*>(native);
    return component.GetEnabled() && component.IsActive() ? ReceiverState::kReady : ReceiverState::kSkipped;
}
} // namespace PlayableOutputCpp

void PlayableOutput::DeliverNotifications()
{
    using namespace PlayableOutputCpp;
    // A delivery from inside OnNotify would empty the queue the outer one is walking.
    if (m_Delivering)
        return;
    for (size_t i = 0; i < m_Receivers.size();)
    {
        const ReceiverState state = StateOf(m_Receivers[i]);
        if (state == ReceiverState::kGone)
        {
            m_Receivers[i].m_Receiver.Release();
            // The index stays put because erasing shifts the rest down: with a dead receiver at 0
            // and a live one at 1, the live one is examined next at 0.
            m_Receivers.erase(m_Receivers.begin() + i);
            continue;
        }
        if (state == ReceiverState::kSkipped)
        {
            ++i;
            continue;
        }
        m_Delivering = true;
        // A receiver may push more from inside OnNotify: those wait for the next delivery.
        const size_t count = m_Notifications.size();
        // One receiver hears the queue before the next receiver's turn. The receiver count is
        // tested on each step because OnNotify may clear the list.
        for (size_t n = 0; n < count && i < m_Receivers.size(); ++n)
        {
            // Resolved again for each notification, since an earlier OnNotify may have let the
            // receiver die.
            ScriptingObjectPtr target = m_Receivers[i].m_Receiver.Resolve();
            if (target == nullptr)
                break;
            // A local copy, so the address passed to the invocation does not point into the queue,
            // whose storage a push can move.
            PlayableHandle origin = m_Notifications[n].m_Origin;
            ScriptingInvocation invocation(target, m_Receivers[i].m_OnNotify);
            invocation.AddStruct(&origin);
            invocation.AddObject(m_Notifications[n].m_Notification.Resolve());
            invocation.AddObject(m_Notifications[n].m_Context.Resolve());
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception); // logged; the next notification still goes out
        }
        m_Delivering = false;
        ++i;
    }
    // Runs even when no receiver was ready, so a skipped receiver does not get these notifications
    // once it is enabled again.
    for (PendingPlayableNotification& pending : m_Notifications)
    {
        pending.m_Notification.Release();
        pending.m_Context.Release();
    }
    m_Notifications.clear();
}

void ScriptPlayableOutput::AddStageCallbacks(dynamic_array<PlayableStageCallbackRequest>& requests)
{
    requests.push_back(PlayableStageCallbackRequest{&ProcessScriptOutputs, DirectorPhase::kUpdate});
}
