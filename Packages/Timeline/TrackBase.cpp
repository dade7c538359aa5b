// The track's storage and hierarchy: owner and timeline, mute and lock through the parents, the cached
// clip array and span with the items hash that decides when the span is recomputed, the clips'
// extrapolation windows, and the save and load hooks.
#include "Packages/Timeline/TrackBase.h"

#include "Packages/Timeline/HashUtility.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "Packages/Timeline/TimeConstants.h"
#include "Packages/Timeline/TrackGroup.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Playables/Notifications.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ClipList = System::Collections::Generic::List<TrackClip>;

void TrackBase::Ctor()
{
    m_CustomPlayableFullTypename = System::String::FromUtf8("");
    m_ClipList = ScriptRuntime::New<ClipList>();
    m_MarkerList = ScriptRuntime::New<MarkerList>(0);
    Playables::PlayableAsset::Ctor();
}

Ref<System::Array<TrackClip>> TrackBase::get_clips()
{
    // The list can be null here, so it is created before ToArray needs it.
    if (m_ClipList.IsNull())
        m_ClipList = ScriptRuntime::New<ClipList>();
    if (m_ClipsCache.IsNull())
    {
        // The new array follows the list's order, whatever order the old cache had, so the sorted
        // flag is cleared with it.
        m_ClipsSorted = false;
        m_ClipsCache = m_ClipList->ToArray();
    }
    return m_ClipsCache;
}

// The three span getters refresh first, because m_Start and m_End are only as fresh as the last
// UpdateDuration.
double TrackBase::get_startTime()
{
    UpdateDuration();
    return m_Start.ToSeconds();
}

double TrackBase::get_endTime()
{
    UpdateDuration();
    return m_End.ToSeconds();
}

double TrackBase::get_length()
{
    UpdateDuration();
    // The subtraction is done in whole ticks and converted once, so no rounding from two separate
    // conversions enters the length.
    return TickTime::FromTicks(TickTime::Difference(m_End, m_Start)).ToSeconds();
}

bool TrackBase::get_isMutedInHierarchy()
{
    if (m_IsMuted)
        return true;
    Ref<TrackBase> parent = ScriptRuntime::As<TrackBase>(m_Owner);
    while (parent)
    {
        // Only a group passes its mute down. A muted parent track of another kind is climbed past,
        // so its child can still count as unmuted.
        if (ScriptRuntime::Is<TrackGroup>(parent) && parent->m_IsMuted)
            return true;
        parent = ScriptRuntime::As<TrackBase>(parent->m_Owner);
    }
    return false;
}

Ref<SequenceAsset> TrackBase::GetSequence(Ref<TrackBase> track)
{
    if (track.IsNull())
        return nullptr;
    // The climb starts at the owner. An owner that is neither a timeline nor a track ends it with
    // null, since such an asset has no parent to follow.
    Ref<Playables::PlayableAsset> parent = track->m_Owner;
    while (parent)
    {
        if (Ref<SequenceAsset> sequence = ScriptRuntime::As<SequenceAsset>(parent))
            return sequence;
        Ref<TrackBase> parentTrack = ScriptRuntime::As<TrackBase>(parent);
        if (parentTrack.IsNull())
            return nullptr;
        parent = parentTrack->m_Owner;
    }
    return nullptr;
}

Ref<SequenceAsset> TrackBase::get_sequence()
{
    return GetSequence(this);
}

bool TrackBase::get_isSubTrack()
{
    Ref<TrackBase> owner = ScriptRuntime::As<TrackBase>(m_Owner);
    return owner && owner->GetClass() == GetClass();
}

bool TrackBase::get_isEmpty()
{
    return (m_ClipList.IsNull() || m_ClipList->Count() == 0) && !get_hasCurves() && m_MarkerList->get_Count() == 0;
}

bool TrackBase::get_lockedInHierarchy()
{
    if (m_IsLocked)
        return true;
    // Unlike muting, a lock on a parent track of any kind locks everything below it.
    for (Ref<TrackBase> parent = ScriptRuntime::As<TrackBase>(m_Owner); parent;
         parent = ScriptRuntime::As<TrackBase>(parent->m_Owner))
        if (parent->m_IsLocked)
            return true;
    return false;
}

bool TrackBase::get_hasCurves()
{
    return m_ParameterCurves && !m_ParameterCurves->get_empty();
}

void TrackBase::OnBeforeSerialize()
{
    m_FormatVersion = kFormatVersion;
    if (!m_ChildObjects.IsNull())
        for (int32_t i = m_ChildObjects->Count() - 1; i >= 0; --i)
        {
            Ref<TrackBase> child = ScriptRuntime::As<TrackBase>((*m_ChildObjects)[i]);
            // A child whose owner link points elsewhere is pointed back at this track, so the
            // saved links agree with the saved child list. Entries that are not tracks are
            // skipped.
            if (child && child->m_Owner.Get() != this)
                child->m_Owner = this;
        }
    OnBeforeTrackSave();
}

void TrackBase::OnAfterDeserialize()
{
    // Caches built before the load describe the old data, so they are dropped before the upgrade
    // and load hooks can read clips or children.
    m_ClipsCache = nullptr;
    Invalidate();
    // Data of version 0, 1 or 2 goes through the upgrade hook. The stored version is not raised
    // here; the next OnBeforeSerialize writes 3.
    if (m_FormatVersion <= 2)
        OnUpgradeFrom(m_FormatVersion);
    if (m_MarkerList.IsNull())
        m_MarkerList = ScriptRuntime::New<MarkerList>(0);
    // The marker list runs its own load hook before its markers are read and attached to this
    // track.
    m_MarkerList->OnAfterDeserialize();
    for (const Ref<ScriptableObject>& item : *m_MarkerList->GetMarkers())
        if (Ref<TrackMarker> marker = ScriptRuntime::As<TrackMarker>(item))
            marker->Initialize(this);
    OnAfterTrackLoad();
}

Playables::Playable TrackBase::CreatePlayable(Playables::PlayableGraph, Ref<GameObject>)
{
    return Playables::Playable::get_Null();
}

void TrackBase::UpdateDuration()
{
    const int32_t hash = GetItemsHash();
    if (hash == m_ChangeHash)
        return;
    // The hash is stored before the span is worked out, so a GetEvaluationTime override that asks
    // for this track's times finds a matching hash and returns instead of recursing. It then reads
    // the previous span.
    m_ChangeHash = hash;
    double start = 0.0;
    double duration = 0.0;
    GetEvaluationTime(ScriptRuntime::Out(start), ScriptRuntime::Out(duration));
    m_Start = TickTime::FromSeconds(start);
    // The end is rounded from the sum in seconds, not from two rounded parts. A start of 1.5 and a
    // duration of 2 give 1.5e12 and 3.5e12 ticks.
    m_End = TickTime::FromSeconds(start + duration);
    ComputeExtrapolationTimes();
}

// Combines what the span depends on: the clips, the rate and length of the curves, and the
// notification times. An override that makes the span depend on more must add it to the hash, or
// UpdateDuration keeps the old span.
int32_t TrackBase::GetItemsHash()
{
    int32_t clipsHash = 0;
    if (!m_ClipList.IsNull())
        for (const Ref<TrackClip>& clip : *m_ClipList)
            clipsHash = HashUtility::HashCombine(clipsHash, clip->Hash());
    int32_t curvesHash = 0;
    if (get_hasCurves())
        curvesHash = HashUtility::HashCombine(
            HashUtility::HashCombine(0, HashUtility::FloatHash(m_ParameterCurves->get_frameRate())),
            HashUtility::FloatHash(m_ParameterCurves->get_length()));
    // Only the earliest and latest notification times are hashed. With notifications at 1, 4 and
    // 9, moving the middle one to 5 changes nothing, and the span does not depend on it either.
    // Without notifications the two start values are hashed as they are, a constant.
    double low = std::numeric_limits<double>::max();
    double high = -std::numeric_limits<double>::max();
    for (const Ref<ScriptableObject>& item : *m_MarkerList->GetMarkers())
        if (ScriptRuntime::Is<Playables::INotification>(item))
        {
            const double time = ScriptRuntime::As<TrackMarker>(item)->get_time();
            low = std::min(low, time);
            high = std::max(high, time);
        }
    const int32_t markersHash = HashUtility::HashCombine(HashUtility::DoubleHash(low), HashUtility::DoubleHash(high));
    return HashUtility::HashCombine(clipsHash, curvesHash, markersHash);
}

double TrackBase::NotificationTime()
{
    if (!get_supportsNotifications())
        return 0.0;
    // Starting at 0 means the result is not negative, even if the markers' times were.
    double latest = 0.0;
    for (const Ref<ScriptableObject>& item : *m_MarkerList->GetMarkers())
        if (ScriptRuntime::Is<Playables::INotification>(item))
            latest = std::max(latest, ScriptRuntime::As<TrackMarker>(item)->get_time());
    return latest;
}

void TrackBase::GetSequenceTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration)
{
    // The bounds start inverted, so the first item sets both. Clips at 1 to 3 and 5 to 6 give a
    // start of 1 and a duration of 5.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double first = kInfinity;
    double last = -kInfinity;
    if (get_hasCurves())
    {
        // Curves are anchored at time 0, so a track with curves starts no later than 0 even when
        // its first clip comes later.
        first = 0.0;
        last = TimeConstants::GetAnimationClipLength(m_ParameterCurves);
    }
    for (const Ref<TrackClip>& clip : *get_clips())
    {
        first = std::min(first, clip->get_startTime());
        last = std::max(last, clip->get_startTime() + clip->get_length());
    }
    if (m_MarkerList->get_HasNotifications())
    {
        // Only the latest notification takes part. With a clip from 2 to 4 and notifications at 1
        // and 9, the span runs from 2 to 9.
        const double time = NotificationTime();
        first = std::min(first, time);
        last = std::max(last, time);
    }
    // Reached when nothing set the bounds, or when an item has an infinite time. The empty span
    // also keeps infinities away from TickTime, which would raise on them.
    if (std::isinf(first) || std::isinf(last))
    {
        start = 0.0;
        duration = 0.0;
        return;
    }
    start = first;
    duration = last - first;
}

// UpdateDuration takes the span from here, so a track kind can override it to evaluate over a
// different span than its sequence time.
void TrackBase::GetEvaluationTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration)
{
    GetSequenceTime(start, duration);
}

bool TrackBase::CanCompileClips()
{
    return (!m_ClipList.IsNull() && m_ClipList->Count() > 0) || get_hasCurves();
}

namespace
{
// The gap from the clip's end to the nearest later start: 0 when another clip covers its end, +infinity
// when nothing follows.
double GapAfter(const Ref<System::Array<TrackClip>>& sorted, int32_t index)
{
    const Ref<TrackClip>& clip = (*sorted)[index];
    const double end = clip->get_startTime() + clip->get_length();
    double gap = std::numeric_limits<double>::infinity();
    for (int32_t other = 0; other < sorted->Length(); ++other)
    {
        if (other == index)
            continue;
        const Ref<TrackClip>& next = (*sorted)[other];
        const double g = next->get_startTime() - end;
        // The small negative tolerance lets a start that rounding put just before the end count as
        // touching. For a clip ending at 2, a next start at 3 gives a gap of 1.
        if (g < gap && g >= -TimeConstants::kTimeEpsilon)
            gap = g;
        // Catches an overlap that the test above rejects. For a clip from 0 to 2 and another from
        // 1 to 3, the difference is -1, yet the end is covered, so the gap is 0.
        if (next->get_startTime() <= end && next->get_startTime() + next->get_length() > end)
            gap = 0.0;
    }
    return gap;
}

// The gap from the nearest earlier end to the clip's start: 0 when an earlier clip reaches past the
// start or extrapolates after itself into the gap.
double GapBefore(const Ref<System::Array<TrackClip>>& sorted, int32_t index)
{
    const double start = (*sorted)[index]->get_startTime();
    double gap = std::numeric_limits<double>::infinity();
    Ref<TrackClip> nearest;
    // Looks only at lower indices, which relies on the array being sorted by start time.
    for (int32_t k = 0; k < index; ++k)
    {
        const Ref<TrackClip>& earlier = (*sorted)[k];
        const double end = earlier->get_startTime() + earlier->get_length();
        if (end > start)
            return 0.0;
        if (start - end < gap)
        {
            gap = start - end;
            nearest = earlier;
        }
    }
    // The nearest earlier clip already fills the gap when it extrapolates after its end. With
    // clips at 0 to 2 and 5 to 6, the gap of 3 becomes 0 unless the first clip's after mode is
    // Off.
    if (nearest && HasAny(nearest->get_clipCaps(), ClipCapabilities::CanExtrapolate) &&
        nearest->StoredAfterMode() != ExtrapolationMode::Off)
        return 0.0;
    return gap;
}

// The threshold is 1e-11 s, so a gap of 5e-12 becomes 0. An infinite gap passes through unchanged.
double AboveThreshold(double gap)
{
    return gap > TimeConstants::kExtrapolationThreshold ? gap : 0.0;
}
} // namespace

void TrackBase::ComputeExtrapolationTimes()
{
    Ref<System::Array<TrackClip>> clips = get_clips();
    // The first clip's capabilities decide for the whole track.
    if (clips->Length() == 0 || !HasAny((*clips)[0]->get_clipCaps(), ClipCapabilities::CanExtrapolate))
        return;
    // Sorting works on a copy because get_clips hands out the shared cached array, whose order
    // callers may rely on. The stable sort keeps clips with equal starts in list order.
    Ref<System::Array<TrackClip>> sorted = System::Array<TrackClip>::New(clips->Length());
    std::copy(clips->Data(), clips->Data() + clips->Length(), sorted->Data());
    std::stable_sort(sorted->Data(), sorted->Data() + sorted->Length(),
                     [](const Ref<TrackClip>& a, const Ref<TrackClip>& b)
                     { return a->get_startTime() < b->get_startTime(); });
    // Clips at 1 to 2 and 4 to 5 get after times of 2 and infinity. The first clip's before time
    // is its distance from 0, here 1; the second's is 2, or 0 if the first extrapolates after
    // itself.
    for (int32_t i = 0; i < sorted->Length(); ++i)
        (*sorted)[i]->SetAfterTime(AboveThreshold(GapAfter(sorted, i)));
    (*sorted)[0]->SetBeforeTime(std::max(0.0, (*sorted)[0]->get_startTime()));
    for (int32_t i = 1; i < sorted->Length(); ++i)
        (*sorted)[i]->SetBeforeTime(AboveThreshold(GapBefore(sorted, i)));
}

Ref<System::Type> TrackBase::BindingTargetType()
{
    Ref<System::Type> type = GetType();
    // The two lists are parallel: a type and its attribute share an index, so they are created
    // together and must grow together.
    if (s_BindingLookupTypes.IsNull())
    {
        s_BindingLookupTypes = ScriptRuntime::New<System::Collections::Generic::List<System::Type>>();
        s_BindingLookupAttributes = ScriptRuntime::New<System::Collections::Generic::List<BindingTypeAttribute>>();
    }
    int32_t index = s_BindingLookupTypes->IndexOf(type);
    if (index < 0)
    {
        s_BindingLookupTypes->Add(type);
        // A missing attribute is stored as null, which keeps the indices aligned and spares a
        // repeated lookup. The true argument also accepts an attribute inherited from a base
        // class.
        s_BindingLookupAttributes->Add(ScriptRuntime::As<BindingTypeAttribute>(
            System::Attribute::GetCustomAttribute(type, ScriptRuntime::TypeOf<BindingTypeAttribute>(), true)));
        index = s_BindingLookupTypes->Count() - 1;
    }
    Ref<BindingTypeAttribute> attribute = (*s_BindingLookupAttributes)[index];
    return attribute.IsNull() ? Ref<System::Type>() : attribute->type;
}

bool TrackBase::get_supportsNotifications()
{
    if (!m_SupportsNotificationsKnown)
    {
        Ref<System::Type> target = BindingTargetType();
        // Types derived from GameObject or Component count too. A track without a binding type
        // supports no notifications.
        m_SupportsNotifications = target && (ScriptRuntime::TypeOf<GameObject>()->IsAssignableFrom(target) ||
                                             ScriptRuntime::TypeOf<Component>()->IsAssignableFrom(target));
        m_SupportsNotificationsKnown = true;
    }
    return m_SupportsNotifications;
}

bool TrackBase::CanCompileNotifications()
{
    return get_supportsNotifications() && m_MarkerList->get_HasNotifications();
}

Ref<System::Array<Playables::PlayableBinding>> TrackBase::get_outputs()
{
    auto outputs = System::Array<Playables::PlayableBinding>::New(1);
    (*outputs)[0] = Playables::ScriptPlayableBinding::Create(get_name(), this, BindingTargetType());
    return outputs;
}
} // namespace QuarnEngine::Timeline
