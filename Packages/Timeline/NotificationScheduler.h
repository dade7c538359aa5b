#pragma once
// Delivery of a track's notification markers while its timeline plays: NotificationBuilder makes one
// scheduler playable per track, holding an entry per notification marker; each playback frame the
// scheduler fires the entries the time span since the previous frame crossed into the frame's output,
// whose receivers hear of them. The options decide what fires after a jump, a loop, a start past the
// marker or outside play mode. Main thread.
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/Playables/PlayableBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace QuarnEngine
{
class GameObject;
} // namespace QuarnEngine

namespace QuarnEngine::Playables
{
class PlayableDirector;
} // namespace QuarnEngine::Playables

namespace QuarnEngine::Timeline
{
enum class NotificationOptions : int16_t
{
    None = 0,
    // May fire while the application is not playing.
    FireInEditMode = 1,
    // Fires when play time is already past it, as after starting in the middle.
    FireRetroactively = 2,
    // Never re-armed after a loop or a backward seek.
    FireOnce = 4,
};

constexpr NotificationOptions operator|(NotificationOptions a, NotificationOptions b)
{
    return static_cast<NotificationOptions>(static_cast<int16_t>(a) | static_cast<int16_t>(b));
}
constexpr bool HasAny(NotificationOptions set, NotificationOptions wanted)
{
    return (static_cast<int16_t>(set) & static_cast<int16_t>(wanted)) != 0;
}

// A notification marker with options of its own; any other marker fires retroactively.
class NotificationOptionSource
{
    SCRIPT_INTERFACE(NotificationOptionSource)

public:
    virtual NotificationOptions get_flags() = 0;
};

struct NotificationEntry
{
    SCRIPT_STRUCT(NotificationEntry)

    double time = 0.0;
    ScriptRuntime::Ref<Playables::INotification> payload;
    bool notificationFired = false;
    NotificationOptions flags = NotificationOptions::None;

    bool get_triggerInEditor() const { return HasAny(flags, NotificationOptions::FireInEditMode); }
    bool get_prewarm() const { return HasAny(flags, NotificationOptions::FireRetroactively); }
    bool get_triggerOnce() const { return HasAny(flags, NotificationOptions::FireOnce); }
};

class NotificationScheduler final : public Playables::PlayableBehaviour
{
    SCRIPT_CLASS(NotificationScheduler, Playables::PlayableBehaviour)

public:
    void Ctor();

    // A scheduler playable without inputs whose time drives its inputs' time.
    static Playables::Playable Create(Playables::PlayableGraph graph, double duration,
                                      Playables::DirectorWrapMode loopMode);
    // The timeline's root playable: its duration and wrap mode are followed every frame.
    void SetTimeSource(Playables::Playable playable) { m_TimeSource = playable; }
    void AddNotification(double time, ScriptRuntime::Ref<Playables::INotification> payload,
                         NotificationOptions flags);

    void OnGraphStart(Playables::Playable playable) override;
    void OnBehaviourPause(Playables::Playable playable, Playables::PlayableFrameData info) override;
    void PrepareFrame(Playables::Playable playable, Playables::PlayableFrameData info) override;

    SCRIPT_HIDDEN int32_t EntryCount() { return m_Notifications->Count(); }
    SCRIPT_HIDDEN NotificationEntry EntryAt(int32_t index) { return (*m_Notifications)[index]; }

private:
    void SortIfNeeded();
    void TriggerNotificationsInRange(double start, double end, Playables::PlayableFrameData info,
                                     Playables::Playable playable, bool checkState);
    void Fire(NotificationEntry& entry, Playables::PlayableOutputHandle output, Playables::Playable playable);
    void Restore(double newTime, bool looped);

    ScriptRuntime::Ref<System::Collections::Generic::List<NotificationEntry>> m_Notifications;
    double m_PreviousTime = 0.0;
    bool m_NeedSortNotifications = false;
    Playables::Playable m_TimeSource{};
};

class NotificationBuilder final : public System::Object
{
    SCRIPT_CLASS(NotificationBuilder, System::Object)

public:
    // One scheduler playable for every marker that is a notification; the null playable when none is.
    static Playables::Playable CreateNotificationsPlayable(
        Playables::PlayableGraph graph, ScriptRuntime::Ref<System::Array<ScriptableObject>> markers,
        ScriptRuntime::Ref<GameObject> owner);
    // The same over a timeline of that duration and wrap mode.
    SCRIPT_HIDDEN static Playables::Playable CreateNotificationsPlayable(
        Playables::PlayableGraph graph, ScriptRuntime::Ref<System::Array<ScriptableObject>> markers, double duration,
        Playables::DirectorWrapMode wrapMode);
    // The game object's director; none for no object, or where no director component exists.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<Playables::PlayableDirector> DirectorOf(ScriptRuntime::Ref<GameObject> owner);
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::NotificationOptions)
