#pragma once
// Script classes the timeline tests place on tracks: clip assets with and without capabilities, plain and
// notification markers, and track kinds with their own annotations.
#include "Packages/Timeline/BindingTypeAttribute.h"
#include "Packages/Timeline/ChildTracksAttribute.h"
#include "Packages/Timeline/ClipTypeAttribute.h"
#include "Packages/Timeline/NotificationScheduler.h"
#include "Packages/Timeline/PropertyCollector.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <limits>
#include <string>
#include <vector>

namespace TimelineTestScripts
{
using ScriptRuntime::Ref;

void RegisterTimelineTestScripts();

// Reports the duration it is given; no capabilities of its own.
class TestClipAsset : public QuarnEngine::Playables::PlayableAsset
{
    SCRIPT_CLASS(TestClipAsset, QuarnEngine::Playables::PlayableAsset)

public:
    QuarnEngine::Playables::Playable CreatePlayable(QuarnEngine::Playables::PlayableGraph,
                                                    Ref<QuarnEngine::GameObject>) override
    {
        return QuarnEngine::Playables::Playable::get_Null();
    }
    double get_duration() override { return reportedDuration; }

    double reportedDuration = std::numeric_limits<double>::infinity();
};

// Every capability.
class CapableClipAsset final : public TestClipAsset, public QuarnEngine::Timeline::ClipCapabilitySource
{
    SCRIPT_CLASS(CapableClipAsset, TestClipAsset)

public:
    QuarnEngine::Timeline::ClipCapabilities get_clipCaps() override
    {
        return QuarnEngine::Timeline::ClipCapabilities::All;
    }
};

// A playable asset no annotated track names.
class OtherClipAsset final : public QuarnEngine::Playables::PlayableAsset
{
    SCRIPT_CLASS(OtherClipAsset, QuarnEngine::Playables::PlayableAsset)

public:
    QuarnEngine::Playables::Playable CreatePlayable(QuarnEngine::Playables::PlayableGraph,
                                                    Ref<QuarnEngine::GameObject>) override
    {
        return QuarnEngine::Playables::Playable::get_Null();
    }
};

// Makes a script playable per clip, with the capabilities it is given.
class PlayingClipAsset final : public TestClipAsset, public QuarnEngine::Timeline::ClipCapabilitySource
{
    SCRIPT_CLASS(PlayingClipAsset, TestClipAsset)

public:
    QuarnEngine::Playables::Playable CreatePlayable(QuarnEngine::Playables::PlayableGraph graph,
                                                    Ref<QuarnEngine::GameObject>) override
    {
        return QuarnEngine::Playables::ScriptPlayable<QuarnEngine::Playables::PlayableBehaviour>::Create(graph, 0);
    }
    QuarnEngine::Timeline::ClipCapabilities get_clipCaps() override { return caps; }

    QuarnEngine::Timeline::ClipCapabilities caps = QuarnEngine::Timeline::ClipCapabilities::All;
};

// Writes down each call it receives, as "push <object>", "pop", "object <object> <clip>", "clip <clip>"
// (a missing object or clip written "-").
class RecordingCollector final : public System::Object, public QuarnEngine::Timeline::PropertyCollector
{
    SCRIPT_CLASS(RecordingCollector, System::Object)

public:
    void PushActiveGameObject(Ref<QuarnEngine::GameObject> gameObject) override
    {
        calls.push_back("push " + NameOf(gameObject));
    }
    void PopActiveGameObject() override { calls.push_back("pop"); }
    void AddObjectProperties(Ref<QuarnEngine::Object> target, Ref<QuarnEngine::AnimationClip> clip) override
    {
        calls.push_back("object " + NameOf(target) + " " + NameOf(clip));
    }
    void AddFromClip(Ref<QuarnEngine::AnimationClip> clip) override { calls.push_back("clip " + NameOf(clip)); }

    SCRIPT_HIDDEN std::vector<std::string> calls;

private:
    SCRIPT_HIDDEN static std::string NameOf(Ref<QuarnEngine::Object> object)
    {
        return object ? object->get_name()->ToUtf8() : std::string("-");
    }
};

// Counts what the outputs it listens to deliver, by marker.
class NotificationCounter final : public System::Object, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(NotificationCounter, System::Object)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, Ref<QuarnEngine::Playables::INotification>,
                  Ref<System::Object>) override
    {
        ++notified;
    }
    int32_t notified = 0;
};

// A component of the director's object that hears the marker track's notifications.
class NotifiedComponent final : public QuarnEngine::MonoBehaviour, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(NotifiedComponent, QuarnEngine::MonoBehaviour)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, Ref<QuarnEngine::Playables::INotification>,
                  Ref<System::Object>) override
    {
        ++notified;
    }
    int32_t notified = 0;
};

class TestMarker : public QuarnEngine::ScriptableObject, public QuarnEngine::Timeline::TrackMarker
{
    SCRIPT_CLASS(TestMarker, QuarnEngine::ScriptableObject)

public:
    Ref<QuarnEngine::Timeline::TrackBase> get_parent() override { return m_ParentTrack; }
    double get_time() override { return m_Time; }
    void set_time(double value) override { m_Time = value; }
    void Initialize(Ref<QuarnEngine::Timeline::TrackBase> parent) override { m_ParentTrack = parent; }

    SCRIPT_ATTR(SerializeField) double m_Time = 0.0;

private:
    Ref<QuarnEngine::Timeline::TrackBase> m_ParentTrack;
};

class TestNotificationMarker final : public TestMarker, public QuarnEngine::Playables::INotification
{
    SCRIPT_CLASS(TestNotificationMarker, TestMarker)
};

// A notification marker with options of its own.
class OptionsNotificationMarker final : public TestMarker,
                                        public QuarnEngine::Playables::INotification,
                                        public QuarnEngine::Timeline::NotificationOptionSource
{
    SCRIPT_CLASS(OptionsNotificationMarker, TestMarker)

public:
    QuarnEngine::Timeline::NotificationOptions get_flags() override { return m_Flags; }

    SCRIPT_ATTR(SerializeField)
    QuarnEngine::Timeline::NotificationOptions m_Flags = QuarnEngine::Timeline::NotificationOptions::None;
};

// Takes test clips and children of its own type one level deep; binds a game object. Records the
// version it was upgraded from.
class SCRIPT_ATTR(QuarnEngine::Timeline::ClipTypeAttribute(typeof(TimelineTestScripts::TestClipAsset)))
    SCRIPT_ATTR(QuarnEngine::Timeline::ChildTracksAttribute(typeof(TimelineTestScripts::TestTrack), 1))
        SCRIPT_ATTR(QuarnEngine::Timeline::BindingTypeAttribute(typeof(QuarnEngine::GameObject))) TestTrack
    : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(TestTrack, QuarnEngine::Timeline::TrackBase)

public:
    static inline int32_t s_UpgradedFrom = -1;

protected:
    void OnUpgradeFrom(int32_t oldVersion) override { s_UpgradedFrom = oldVersion; }
};

// Binds a scriptable object: neither a game object nor a component.
class SCRIPT_ATTR(QuarnEngine::Timeline::ClipTypeAttribute(typeof(TimelineTestScripts::TestClipAsset)))
    SCRIPT_ATTR(QuarnEngine::Timeline::BindingTypeAttribute(typeof(QuarnEngine::ScriptableObject)))
        AssetBoundTrack final : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(AssetBoundTrack, QuarnEngine::Timeline::TrackBase)
};

// A track type derived from TestTrack: not the exact child type TestTrack accepts.
class DerivedTestTrack final : public TestTrack
{
    SCRIPT_CLASS(DerivedTestTrack, TestTrack)
};

// No annotations at all.
class BareTrack final : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(BareTrack, QuarnEngine::Timeline::TrackBase)
};
} // namespace TimelineTestScripts
