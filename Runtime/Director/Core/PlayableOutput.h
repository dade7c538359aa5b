#pragma once
// A root from which a playable graph is evaluated: it names one source playable and the output
// port it reads, with a weight and the object the result is bound to. Output kinds (script,
// animation, audio, texture) derive from it. Created and destroyed with its PlayableGraph.
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Playable;
class PlayableGraph;
struct PlayableFrameInfo;
struct PlayableStageCallbackRequest;

constexpr int32_t kPlayableOutputAnimation = 0;
constexpr int32_t kPlayableOutputAudio = 1;
constexpr int32_t kPlayableOutputTexture = 2;
constexpr int32_t kPlayableOutputScript = 3;

// A notification waiting for delivery to the output's receivers; its objects are held strongly.
struct PendingPlayableNotification
{
    PlayableHandle m_Origin;
    ScriptingGCHandle m_Notification;
    ScriptingGCHandle m_Context;
};

// A receiver is held weakly (it may die before delivery), with its class's notification method.
struct PlayableNotificationReceiver
{
    ScriptingGCHandle m_Receiver;
    ScriptingMethodPtr m_OnNotify = nullptr;
};

class PlayableOutput
{
public:
    PlayableOutput(PlayableGraph& graph, int32_t kind);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    // False, changing nothing, for a playable that can feed neither any output nor this kind.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void SetSourceOutputPort(int32_t port) { m_SourceOutputPort = port; }
    // The output kind applies its changed source; called once after an evaluation that saw it.
    virtual void OnSourceChanged() = 0;
    // First step of destruction.
    virtual void OnDestroy() {}
    // Before each evaluation of this output's traversal.
    virtual void PrepareOutputFrame(PlayableFrameInfo& frame) { static_cast<void>(frame); }
    // The {callback, phase} pairs the kind runs its results in; none for a kind that applies nothing.
    virtual void AddStageCallbacks(dynamic_array<PlayableStageCallbackRequest>& requests) { static_cast<void>(requests); }
    // The script class of the kind's outputs, which the output-type native reports; null for a kind
    // its module does not name (the plain output class).
    virtual ScriptingClassPtr GetScriptClass() const { return nullptr; }

    PlayableOutputHandle GetHandle();
    PlayableGraph& GetGraph() const { return m_Graph; }
    int32_t GetKind() const { return m_Kind; }

    // The source while it is alive and not waiting for destruction, else null.
    Playable* GetValidSource() const;
    // The null handle when there is no valid source.
    PlayableHandle GetSourcePlayableHandle() const;
    // Drops a source that died.
    void ValidateSource();
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeight() const { return m_Weight; }
    // Instance ID of the object the result is bound to; 0 for none.
    void SetReferenceObject(int32_t instanceID) { m_ReferenceObject = instanceID; }
    int32_t GetReferenceObject() const { return m_ReferenceObject; }
    // The object handed to script frame callbacks, held strongly; null clears it.
    void SetUserData(ScriptingObjectPtr userData);
    ScriptingObjectPtr GetUserData() const { return m_UserData.Resolve(); }
    // Queued until the graph delivers its notifications; the graph is flagged as having some.
    void PushNotification(PlayableHandle origin, ScriptingObjectPtr notification, ScriptingObjectPtr context);
    uint32_t GetPendingNotificationCount() const { return static_cast<uint32_t>(m_Notifications.size()); }
    const PendingPlayableNotification& GetPendingNotification(uint32_t index) const { return m_Notifications[index]; }
    // False, adding nothing, for a receiver already added or one without a notification method.
    bool AddNotificationReceiver(ScriptingObjectPtr receiver, ScriptingMethodPtr onNotify);
    // Every receiver goes (a director binding its output again).
    void ClearNotificationReceivers();
    uint32_t GetNotificationReceiverCount() const { return static_cast<uint32_t>(m_Receivers.size()); }
    const PlayableNotificationReceiver& GetNotificationReceiver(uint32_t index) const { return m_Receivers[index]; }
    bool HasSourceChanged() const { return m_SourceChanged; }
    void MarkSourceChanged() { m_SourceChanged = true; }
    void FinishEvaluation();
    // Each live, enabled receiver's "OnNotify" once per queued notification, in the order pushed;
    // dead receivers are dropped, disabled ones skipped; the queue is emptied either way.
    void DeliverNotifications();

    // The graph's teardown: OnDestroy, then every handle dies.
    void Destroy();

private:
    PlayableGraph& m_Graph;
    int32_t m_Kind;
    HandleNode* m_HandleNode = nullptr;
    PlayableHandle m_Source;
    float m_Weight = 1.0f;
    int32_t m_SourceOutputPort = 0;
    int32_t m_ReferenceObject = 0;
    bool m_SourceChanged = false;
    bool m_Delivering = false;
    ScriptingGCHandle m_UserData;
    dynamic_array<PendingPlayableNotification> m_Notifications;
    dynamic_array<PlayableNotificationReceiver> m_Receivers;

    void ReleaseScriptObjects();
};
