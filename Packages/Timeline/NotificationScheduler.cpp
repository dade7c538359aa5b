/*
 * Fires time-stamped notifications into a playable output while a graph runs, and builds the
 * playable that does so from a list of markers. The builder fills the entry list; when the graph
 * starts, the entries are sorted and re-armed. An ordinary frame then fires what lies between
 * m_PreviousTime and the current time, re-arms entries after a loop or backward seek, and only
 * then moves m_PreviousTime on. The pause callback delivers the remainder once the playable is
 * done. Firing and re-arming meet in one piece of state, the notificationFired flag of each entry.
 */
#include "Packages/Timeline/NotificationScheduler.h"

#include "Packages/Timeline/TickTime.h"
#include "Packages/Timeline/TrackMarker.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <algorithm>
#include <cmath>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using EntryList = System::Collections::Generic::List<NotificationEntry>;

namespace
{
constexpr int32_t kManualEvaluationFlag = 1;
} // namespace

void NotificationScheduler::Ctor()
{
    m_Notifications = ScriptRuntime::New<EntryList>();
    PlayableBehaviour::Ctor();
}

Playables::Playable NotificationScheduler::Create(Playables::PlayableGraph graph, double duration,
                                                  Playables::DirectorWrapMode loopMode)
{
    Playables::ScriptPlayable<NotificationScheduler> playable =
        Playables::ScriptPlayable<NotificationScheduler>::Create(graph, 0);
    const Playables::PlayableHandle handle = playable.GetHandle();
    handle.SetDuration(duration);
    handle.SetTimeWrapMode(loopMode);
    handle.SetPropagateSetTime(true);
    return playable;
}

void NotificationScheduler::AddNotification(double time, Ref<Playables::INotification> payload,
                                            NotificationOptions flags)
{
    NotificationEntry entry{};
    entry.time = time;
    entry.payload = payload;
    entry.flags = flags;
    m_Notifications->Add(entry);
    // Adding only marks the list as unsorted; the sort waits for the next SortIfNeeded, so a batch
    // of additions costs one sort.
    m_NeedSortNotifications = true;
}

void NotificationScheduler::SortIfNeeded()
{
    if (!m_NeedSortNotifications)
        return;
    m_NeedSortNotifications = false;
    if (m_Notifications->Count() == 0)
        return;
    // Taking the address of element 0 needs a non-empty list, hence the check above.
    NotificationEntry* first = &(*m_Notifications)[0];
    // The sort is stable, so entries with equal times keep the order in which they were added and
    // fire in that order.
    std::stable_sort(first, first + m_Notifications->Count(),
                     [](const NotificationEntry& a, const NotificationEntry& b) { return a.time < b.time; });
}

void NotificationScheduler::OnGraphStart(Playables::Playable playable)
{
    SortIfNeeded();
    // FireOnce entries are re-armed here too, so firing once holds until the next graph start.
    for (int32_t i = 0; i < m_Notifications->Count(); ++i)
        (*m_Notifications)[i].notificationFired = false;
    // The first span begins where play begins. When starting at 5 s, an entry at 3 s fires in the
    // first frame only if it has FireRetroactively.
    m_PreviousTime = playable.GetHandle().GetTime();
}

void NotificationScheduler::OnBehaviourPause(Playables::Playable playable, Playables::PlayableFrameData info)
{
    const Playables::PlayableHandle handle = playable.GetHandle();
    if (!handle.IsDone())
        return;
    // The end of a non-looping timeline: whatever the frame did not reach fires now.
    SortIfNeeded();
    const double duration = handle.GetDuration();
    for (int32_t i = 0; i < m_Notifications->Count(); ++i)
    {
        NotificationEntry& entry = (*m_Notifications)[i];
        // Both ends count: with a previous time of 9.9 and a duration of 10, unfired entries at
        // 9.9 and 10 still fire. The flag keeps those the last frame delivered from firing twice.
        if (!entry.notificationFired && entry.time >= m_PreviousTime && entry.time <= duration)
            Fire(entry, info.get_output(), playable);
    }
}

void NotificationScheduler::PrepareFrame(Playables::Playable playable, Playables::PlayableFrameData info)
{
    // A frame with this bit fires nothing and leaves m_PreviousTime alone, so the next ordinary
    // frame starts its span from the old position.
    if ((info.m_Flags & kManualEvaluationFlag) != 0)
        return;
    const Playables::PlayableHandle handle = playable.GetHandle();
    if (m_TimeSource.GetHandle().IsValid())
    {
        // The copy has to come before the loop arithmetic below, which reads the duration back
        // from this handle.
        handle.SetDuration(m_TimeSource.GetHandle().GetDuration());
        handle.SetTimeWrapMode(m_TimeSource.GetHandle().GetTimeWrapMode());
    }
    SortIfNeeded();
    const double time = handle.GetTime();
    const bool looped = info.get_flagBit2();
    if (looped)
    {
        const double duration = handle.GetDuration();
        // A loop splits the span into the tail of the old pass, whole passes in between and the
        // head of the new one. Only the tail skips every fired entry; in the other parts a fired
        // entry may fire again unless it has FireOnce.
        TriggerNotificationsInRange(m_PreviousTime, duration, info, playable, true);
        // A looping playable of duration 0 loops every frame: no whole cycle to replay.
        if (duration > 0.0)
        {
            const float covered = info.get_timeStep() * info.get_rate();
            // Example: duration 10, previous time 8 and 25 covered give (25 - 2) / 10 = 2.3, so 2
            // whole passes, and the head then runs from 0 to 3.
            const double cycles = std::trunc((static_cast<double>(covered) - (duration - m_PreviousTime)) / duration);
            for (int64_t cycle = 0; cycle < static_cast<int64_t>(cycles); ++cycle)
                TriggerNotificationsInRange(0.0, duration, info, playable, false);
        }
        TriggerNotificationsInRange(0.0, time, info, playable, false);
    }
    else
        TriggerNotificationsInRange(m_PreviousTime, time, info, playable, true);
    // Restore compares the new time with m_PreviousTime, so it must run before that is
    // overwritten, or a backward seek would go unnoticed.
    Restore(time, looped);
    m_PreviousTime = handle.GetTime();
}

void NotificationScheduler::TriggerNotificationsInRange(double start, double end, Playables::PlayableFrameData info,
                                                        Playables::Playable playable, bool checkState)
{
    // A backward seek gives start > end and fires nothing, not even retroactive entries.
    if (start > end)
        return;
    const bool playing = Application::get_isPlaying();
    for (int32_t i = 0; i < m_Notifications->Count(); ++i)
    {
        NotificationEntry& entry = (*m_Notifications)[i];
        if (entry.notificationFired && (checkState || entry.get_triggerOnce()))
            continue;
        if (!playing && !entry.get_triggerInEditor())
            continue;
        // With a span of 2 to 3, an entry at 3 fires, and one at 1 only if it is retroactive. Both
        // ends are inclusive, so an entry at 3 also lies in a following span of 3 to 4; there the
        // fired flag holds it back.
        if ((entry.time < end && entry.get_prewarm()) || (start <= entry.time && entry.time <= end))
            Fire(entry, info.get_output(), playable);
    }
}

// The entry must be a reference into the list: on a copy the fired flag would be lost and the same
// entry could fire again.
void NotificationScheduler::Fire(NotificationEntry& entry, Playables::PlayableOutputHandle output,
                                 Playables::Playable playable)
{
    output.PushNotification(playable.GetHandle(), entry.payload, nullptr);
    entry.notificationFired = true;
}

void NotificationScheduler::Restore(double newTime, bool looped)
{
    for (int32_t i = 0; i < m_Notifications->Count(); ++i)
    {
        NotificationEntry& entry = (*m_Notifications)[i];
        if (!entry.notificationFired || entry.get_triggerOnce())
            continue;
        // Seeking back from 8 to 3 re-arms a fired entry at 5, which play will cross again, but
        // not one at 2, which still lies behind.
        if (looped || (newTime < m_PreviousTime && newTime <= entry.time))
            entry.notificationFired = false;
    }
}

Ref<Playables::PlayableDirector> NotificationBuilder::DirectorOf(Ref<GameObject> owner)
{
    Ref<System::Type> type = ScriptRuntime::TypeOf<Playables::PlayableDirector>();
    if (!owner || !type)
        return nullptr;
    return ScriptRuntime::As<Playables::PlayableDirector>(owner->GetComponent(type));
}

Playables::Playable NotificationBuilder::CreateNotificationsPlayable(Playables::PlayableGraph graph,
                                                                     Ref<System::Array<ScriptableObject>> markers,
                                                                     Ref<GameObject> owner)
{
    // Without a director (or its asset) the markers play over no length and hold at their end.
    Ref<Playables::PlayableDirector> director = DirectorOf(owner);
    Ref<Playables::PlayableAsset> asset = director ? director->get_playableAsset() : Ref<Playables::PlayableAsset>();
    const double duration = asset ? asset->get_duration() : 0.0;
    const Playables::DirectorWrapMode wrapMode =
        director ? director->get_extrapolationMode() : Playables::DirectorWrapMode::Hold;
    return CreateNotificationsPlayable(graph, markers, duration, wrapMode);
}

Playables::Playable NotificationBuilder::CreateNotificationsPlayable(Playables::PlayableGraph graph,
                                                                     Ref<System::Array<ScriptableObject>> markers,
                                                                     double duration,
                                                                     Playables::DirectorWrapMode wrapMode)
{
    Playables::Playable result = Playables::Playable::get_Null();
    Ref<NotificationScheduler> scheduler;
    const TickTime end = TickTime::FromSeconds(duration);
    for (const Ref<ScriptableObject>& marker : *markers)
    {
        Ref<Playables::INotification> notification = ScriptRuntime::As<Playables::INotification>(marker);
        Ref<TrackMarker> timed = ScriptRuntime::As<TrackMarker>(marker);
        if (!notification || !timed)
            continue;
        // The playable is made at the first usable marker, so a list without one adds nothing to
        // the graph. The scheduler is set in the same step and is therefore present for
        // AddNotification below.
        if (!result.GetHandle().IsValid())
        {
            result = NotificationScheduler::Create(graph, duration, wrapMode);
            scheduler = ScriptRuntime::Cast<NotificationScheduler>(result.GetHandle().GetScriptInstance().Get());
        }
        TickTime time = TickTime::FromSeconds(timed->get_time());
        // A marker at the very end still lies inside the playable's time range.
        if (time >= end && time <= end.OneTickAfter() && end.get_ticks() != 0)
            time = end.OneTickBefore();
        Ref<NotificationOptionSource> source = ScriptRuntime::As<NotificationOptionSource>(marker);
        const NotificationOptions flags = source ? source->get_flags() : NotificationOptions::FireRetroactively;
        scheduler->AddNotification(time.ToSeconds(), notification, flags);
    }
    return result;
}
} // namespace QuarnEngine::Timeline
