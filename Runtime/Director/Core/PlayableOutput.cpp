#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

PlayableOutput::PlayableOutput(PlayableGraph& graph, int32_t kind)
    : m_Graph(graph), m_Kind(kind), m_Notifications(kMemDirector), m_Receivers(kMemDirector)
{
}

PlayableOutput::~PlayableOutput()
{
    ReleaseScriptObjects();
    if (m_HandleNode != nullptr)
        ReleaseHandleNode(m_HandleNode);
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(this);
    m_HandleNode->m_Target = this;
    return PlayableOutputHandle{m_HandleNode, m_HandleNode->m_Version};
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable != nullptr && playable->GetKind() != kPlayableKindAny && playable->GetKind() != m_Kind)
        return false;
    const PlayableHandle source = playable != nullptr ? playable->GetHandle() : PlayableHandle();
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
        if (existing.m_Receiver.Resolve() == receiver)
            return false;
    }
    PlayableNotificationReceiver& added = m_Receivers.emplace_back();
    added.m_Receiver.AcquireWeak(receiver);
    added.m_OnNotify = onNotify;
    return true;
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
    for (PlayableNotificationReceiver& receiver : m_Receivers)
        receiver.m_Receiver.Release();
    m_Receivers.clear();
}

void PlayableOutput::FinishEvaluation()
{
    if (!m_SourceChanged)
        return;
    OnSourceChanged();
    m_SourceChanged = false;
}

void PlayableOutput::Destroy()
{
    OnDestroy();
    ReleaseScriptObjects();
    if (m_HandleNode != nullptr)
    {
        ReleaseHandleNode(m_HandleNode);
        m_HandleNode = nullptr;
    }
}
