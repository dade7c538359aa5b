#pragma once
// Script classes the playable handle tests hand to playables and outputs: a notification, a receiver
// of notifications and a plain object used as a playable's script instance. The module
// "PlayableTests.dll" is generated from this header (Tests/Generated/PlayableTestScripts.cpp).
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlayableTestScripts
{
class Marker : public System::Object, public QuarnEngine::Playables::INotification
{
    SCRIPT_CLASS(Marker, System::Object)
};

class MarkerListener : public System::Object, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(MarkerListener, System::Object)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, ScriptRuntime::Ref<QuarnEngine::Playables::INotification>,
                  ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Notified;
    }
    int32_t m_Notified = 0;
};

// A receiver that is a component: heard only while enabled on an active game object.
class ListeningComponent : public QuarnEngine::MonoBehaviour, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(ListeningComponent, QuarnEngine::MonoBehaviour)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, ScriptRuntime::Ref<QuarnEngine::Playables::INotification>,
                  ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Notified;
    }
    int32_t m_Notified = 0;
};

class Behaviour : public System::Object
{
    SCRIPT_CLASS(Behaviour, System::Object)

public:
    int32_t m_Frames = 0;
};

// A value holding a reference: a member-wise copy counts the reference once more.
struct ClipSlot
{
    SCRIPT_STRUCT(ClipSlot)

    ScriptRuntime::Ref<System::Object> m_Clip;
    float m_Weight = 0;
};

class CopiedBase : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(CopiedBase, QuarnEngine::Playables::PlayableBehaviour)

public:
    int32_t m_BaseCount = 0;
};

// A behaviour with a field of every kind a copy treats differently, one of them in its base class.
class CopiedBehaviour : public CopiedBase
{
    SCRIPT_CLASS(CopiedBehaviour, CopiedBase)

public:
    int32_t m_Count = 0;
    ScriptRuntime::Ref<System::String> m_Name;
    ScriptRuntime::Ref<System::Object> m_Shared;
    ClipSlot m_Slot;
};

// What the behaviours below heard, in order ("OnGraphStart", "PrepareFrame"...), and the frame records
// of their frame callbacks.
struct CallbackLog
{
    static inline std::vector<std::string> s_Calls;
    static inline std::vector<QuarnEngine::Playables::PlayableFrameData> s_Frames;
};

// Overrides only PrepareFrame: nothing else of the base's defaults may be called.
class PrepareOnly : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(PrepareOnly, QuarnEngine::Playables::PlayableBehaviour)

public:
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData info) override
    {
        CallbackLog::s_Calls.push_back("PrepareFrame");
        CallbackLog::s_Frames.push_back(info);
    }
};

// Logs every callback by name.
class Recorder : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(Recorder, QuarnEngine::Playables::PlayableBehaviour)

public:
    void OnGraphStart(QuarnEngine::Playables::Playable) override { CallbackLog::s_Calls.push_back("OnGraphStart"); }
    void OnGraphStop(QuarnEngine::Playables::Playable) override { CallbackLog::s_Calls.push_back("OnGraphStop"); }
    void OnPlayableCreate(QuarnEngine::Playables::Playable) override
    {
        CallbackLog::s_Calls.push_back("OnPlayableCreate");
    }
    void OnPlayableDestroy(QuarnEngine::Playables::Playable) override
    {
        CallbackLog::s_Calls.push_back("OnPlayableDestroy");
    }
    void OnBehaviourPlay(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        CallbackLog::s_Calls.push_back("OnBehaviourPlay");
    }
    void OnBehaviourPause(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        CallbackLog::s_Calls.push_back("OnBehaviourPause");
    }
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData info) override
    {
        CallbackLog::s_Calls.push_back("PrepareFrame");
        CallbackLog::s_Frames.push_back(info);
    }
    void ProcessFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData,
                      ScriptRuntime::Ref<System::Object>) override
    {
        CallbackLog::s_Calls.push_back("ProcessFrame");
    }
};

// A class below Recorder: a table of its own.
class DerivedRecorder : public Recorder
{
    SCRIPT_CLASS(DerivedRecorder, Recorder)
};

// Throws from PrepareFrame; ProcessFrame still runs.
class Thrower : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(Thrower, QuarnEngine::Playables::PlayableBehaviour)

public:
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        CallbackLog::s_Calls.push_back("PrepareFrame");
        ScriptRuntime::RaiseNew<System::InvalidOperationException>("thrown by a behaviour");
    }
    void ProcessFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData,
                      ScriptRuntime::Ref<System::Object>) override
    {
        CallbackLog::s_Calls.push_back("ProcessFrame");
    }
};

// Counts its frames.
class FrameCounter : public QuarnEngine::Playables::PlayableBehaviour
{
    SCRIPT_CLASS(FrameCounter, QuarnEngine::Playables::PlayableBehaviour)

public:
    void PrepareFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData) override
    {
        ++m_Prepared;
    }
    void ProcessFrame(QuarnEngine::Playables::Playable, QuarnEngine::Playables::PlayableFrameData,
                      ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Processed;
    }
    int32_t m_Prepared = 0;
    int32_t m_Processed = 0;
};

// A component that owns a graph its engine side made: it fills the graph with a counting script
// playable behind a script output.
class GraphOwnerComponent : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GraphOwnerComponent, QuarnEngine::MonoBehaviour)

public:
    void Build(QuarnEngine::Playables::PlayableGraph graph)
    {
        m_Graph = graph;
        QuarnEngine::Playables::ScriptPlayable<FrameCounter> playable =
            QuarnEngine::Playables::ScriptPlayable<FrameCounter>::Create(graph, 0);
        m_Counter = playable.GetBehaviour();
        m_Playable = playable.GetHandle();
        QuarnEngine::Playables::ScriptPlayableOutput output =
            QuarnEngine::Playables::ScriptPlayableOutput::Create(graph, SCRIPT_STR("owner"));
        output.GetHandle().SetSourcePlayable(m_Playable);
    }
    QuarnEngine::Playables::PlayableGraph m_Graph;
    QuarnEngine::Playables::PlayableHandle m_Playable;
    ScriptRuntime::Ref<FrameCounter> m_Counter;
};

// An asset whose playable is a Recorder with two inputs; counts the playables it built.
class RecorderAsset : public QuarnEngine::Playables::PlayableAsset
{
    SCRIPT_CLASS(RecorderAsset, QuarnEngine::Playables::PlayableAsset)

public:
    QuarnEngine::Playables::Playable CreatePlayable(QuarnEngine::Playables::PlayableGraph graph,
                                                    ScriptRuntime::Ref<QuarnEngine::GameObject>) override
    {
        ++m_Created;
        return QuarnEngine::Playables::ScriptPlayable<Recorder>::Create(graph, 2);
    }
    int32_t m_Created = 0;
};

void RegisterPlayableTestScripts();
} // namespace PlayableTestScripts
