/*
 * Runs the clock, weight and events of one playing clip and computes how several states share a
 * blend. UpdateAnimationState is the per-step entry: it advances the unbounded time, lets
 * AdvanceWrappedTime map it into the clip's range and fire the events passed, then moves the fade
 * on. Event receivers can call back into the state while it is being advanced, so the event
 * position and the old wrapped time serve to detect such changes. A state is also a node in its
 * clip's list, through which OnClipChanged reaches it.
 */
#include "Modules/Animation/Legacy/AnimationState.h"

#include "Modules/Animation/Animator/AnimationEvents.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Modules/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AnimationStateCpp
{
constexpr float kFadeSpeedEpsilon = 0.0001f;
constexpr float kInstantFadeSpeed = 100000.0f;
// Fades of this length or shorter are treated as instant.
constexpr float kMinFadeLength = 0.001f;
constexpr float kTargetEpsilon = 0.0001f;
constexpr float kBlendEpsilon = 0.0001f;

// Zero has a sign of its own, so going from moving to stopped counts as a change of direction in
// SetSpeed and FireEvents.
int Sign(float value)
{
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

bool StopsAtClipEnd(int32_t wrapMode)
{
    return wrapMode == LegacyWrapMode::kDefault || wrapMode == LegacyWrapMode::kOnce;
}
} // namespace AnimationStateCpp

int32_t FloorHalfCycle(double q)
{
    return q >= 0 ? static_cast<int32_t>(q) : static_cast<int32_t>(q - 0.99999994);
}

float WrapTime(float start, float stop, int32_t wrapMode, float t)
{
    // Times inside the range are returned exactly as given. The stop itself is not inside:
    // clamping keeps it, while looping maps it to start.
    if (start <= t && t < stop)
        return t;
    const float length = stop - start;
    switch (wrapMode)
    {
    case LegacyWrapMode::kOnce:
    case LegacyWrapMode::kClampForever:
        return t >= stop ? stop : start;
    case LegacyWrapMode::kLoop:
        // The floor makes this work before the start as well. With a range of 1 to 3 and t = 6, it
        // gives 1 + (5 - 2 * 2) = 2.
        return start + ((t - start) - length * std::floor((t - start) / length));
    case LegacyWrapMode::kPingPong:
    {
        // A full period is two lengths, once forward and once back; x is the distance from the
        // turning point at stop. With a range of 0 to 2 and t = 3, x is 1 and the result is 1, on
        // the way back.
        const float x = (t - start) - 2 * length * std::floor((t - start) / (2 * length)) - length;
        return start + (length - std::fabs(x));
    }
    default:
        return t;
    }
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    if (HasFlag(kOwnsCurves))
        QUARN_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    UnlinkFromClip();
    // The script object may outlive this state, so its pointer back is cleared before the handle
    // is released.
    if (ScriptingObjectPtr object = m_ScriptHandle.Resolve())
        ScriptingObjectWithIntPtrField<AnimationState>(object).SetPtr(nullptr);
    m_ScriptHandle.Release();
}

// Does nothing for a state that is not linked, so it can be called more than once.
void AnimationState::UnlinkFromClip()
{
    if (m_ClipList == nullptr)
        return;
    if (previous != nullptr)
        previous->next = next;
    else
        m_ClipList->first = next;
    if (next != nullptr)
        next->previous = previous;
    previous = next = nullptr;
    m_ClipList = nullptr;
}

void AnimationState::LinkToClip(AnimationClip& clip)
{
    // A state holds a single pair of links and can therefore be in only one clip's list at a time.
    UnlinkFromClip();
    LegacyClipStateList& list = clip.GetLegacyStates();
    LegacyClipStateNode* last = list.first;
    // Walks to the end so that states stay in the order they were linked.
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    previous = last;
    next = nullptr;
    if (last != nullptr)
        last->next = this;
    else
        list.first = this;
    m_ClipList = &list;
}

// A null clip means that the clip is going away: its states forget it and the list is emptied.
// Otherwise they take over the new range and event flag. In both cases they ask for a rebind,
// because their curve tables point at the clip's curves.
void AnimationState::OnClipChanged(AnimationClip* clip, LegacyClipStateList& states)
{
    for (LegacyClipStateNode* node = states.first; node != nullptr;)
    {
        AnimationState& state = *static_cast<AnimationState*>(node);
        // The next node is read first, because the branch for a null clip clears the links of the
        // current one.
        node = node->next;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.SetFlag(kClipHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kClipHasEvents, false);
            state.previous = state.next = nullptr;
            state.m_ClipList = nullptr;
        }
        state.m_DirtyMask |= kDirtyRebind;
    }
    if (clip == nullptr)
        states.first = nullptr;
}

void AnimationState::Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool clone, double globalTime)
{
    m_Clip = clip;
    SetFlag(kIsClone, clone);
    SetFlag(kClipHasEvents, false);
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_ClipStart = range.first;
        m_ClipStop = range.second;
        LinkToClip(*clip);
        m_Name = name;
        SetFlag(kClipHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = LegacyBlendMode::kBlend;
    m_FadeOutLength = 0;
    m_Weight = 0;
    m_WrappedTime = 0;
    m_Time = 0;
    m_EventIndex = -1;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1;
    m_Flags &= ~(kFading | kEnabled | kStopWhenFadedOut | kQueuedClone | kAutoFadeOutStarted | kMarkedForDeletion);
    SetEventPosition(EventPosition::kSearch);
    // Needs the clip range, time and speed set above, since it derives both the wrapped time and
    // the stop time from them.
    SetWrapMode(wrapMode);
    m_Time = 0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    SetEventPosition(EventPosition::kSearch);
    m_DirtyMask = kDirtyRebind | kDirtySort;
}

void AnimationState::Stop()
{
    // A queued clone is marked for deletion only if it was still enabled, so stopping one that is
    // not running does not mark it.
    if (HasFlag(kEnabled) && HasFlag(kQueuedClone))
        SetFlag(kMarkedForDeletion, true);
    m_Time = 0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0);
    m_Flags &= ~(kFading | kEnabled | kStopWhenFadedOut);
    SetEventPosition(EventPosition::kSearch);
}

void AnimationState::SetTime(float seconds)
{
    m_Time = seconds;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, seconds);
    // The old event index no longer fits the new time. Searching again starts at the new position,
    // so events that were jumped over do not fire, while one exactly at the new time still can.
    SetEventPosition(EventPosition::kSearch);
}

// The stop time depends on the wrap mode and on the sign of the speed, so setters of either call
// this. Modes that do not end at the clip's end get an infinity in the direction of play.
void AnimationState::UpdateStopTime()
{
    const bool forward = m_Speed >= 0;
    if (AnimationStateCpp::StopsAtClipEnd(m_WrapMode))
        m_StopTime = forward ? m_ClipStop : m_ClipStart;
    else
        m_StopTime = forward ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::SetWrapMode(int32_t wrapMode)
{
    m_WrapMode = wrapMode;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, static_cast<float>(m_Time));
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled, double globalTime)
{
    // Restarts the clock when the state becomes enabled. If it was last updated at 10 and is
    // enabled at 25, the first step would otherwise advance by 15 seconds at once.
    if (enabled && !IsEnabled())
        m_LastGlobalTime = globalTime;
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetSpeed(float speed)
{
    using AnimationStateCpp::Sign;
    if (GetEventPosition() != EventPosition::kHeld)
    {
        // The event index points at the next event in the old direction, so after a change of
        // direction it has to be searched anew.
        if (Sign(m_Speed) != Sign(speed))
            SetEventPosition(EventPosition::kSearch);
    }
    else if (speed != 0)
    {
        // A held state stands exactly on an event that has already fired. The index moves on to
        // the next event in the direction of travel, so that the same event does not fire twice.
        int direction = Sign(speed);
        const double length = m_ClipStop - m_ClipStart;
        // In odd half cycles the wrapped time runs against the time. With a range of 0 to 2 and a
        // time of 3, the half cycle is 1, so a positive speed moves towards earlier events.
        if (m_WrapMode == LegacyWrapMode::kPingPong && (FloorHalfCycle((m_Time - m_ClipStart) / length) & 1) != 0)
            direction = -direction;
        SetEventPosition(EventPosition::kValid);
        m_EventIndex += direction > 0 ? 1 : -1;
    }
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFadedOut)
{
    using namespace AnimationStateCpp;
    // The weight change per second that reaches the target after the given length. From 1 to 0 in
    // 0.5 seconds it is -2.
    const float speed = length > kMinFadeLength ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeSpeed;
    // A running fade to the same target keeps its speed if it is faster, so repeated calls do not
    // slow it down or put off its end.
    const bool keepFaster = IsFading() && std::fabs(m_TargetWeight - target) <= kTargetEpsilon &&
                            std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepFaster)
        m_FadeSpeed = speed;
    // If the weight is already at the target, the speed is 0 and the fade would never pass the
    // target. A large positive speed makes the next step overshoot, which completes the fade and
    // carries out a requested stop.
    if (std::fabs(m_FadeSpeed) <= kFadeSpeedEpsilon)
        m_FadeSpeed = kInstantFadeSpeed;
    m_TargetWeight = target;
    m_Flags &= ~(kFading | kStopWhenFadedOut | kAutoFadeOutStarted);
    SetFlag(kStopWhenFadedOut, stopWhenFadedOut);
    SetFlag(kFading, true);
}

// Takes over an array allocated under kMemAnimation and frees the one owned before, so the new
// array must not be the one already held.
void AnimationState::SetOwnedCurves(const void** curves)
{
    if (HasFlag(kOwnsCurves))
        QUARN_FREE(kMemAnimation, m_Curves);
    m_Curves = curves;
    SetFlag(kOwnsCurves, curves != nullptr);
}

// The state only borrows this table and will not free it, so the table has to live as long as the
// state uses it.
void AnimationState::ShareCurves(const void** curves)
{
    if (HasFlag(kOwnsCurves))
        QUARN_FREE(kMemAnimation, m_Curves);
    m_Curves = curves;
    SetFlag(kOwnsCurves, false);
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    const int32_t id = transform.GetInstanceID();
    // Adding the same transform again changes its recursive setting instead of making a second
    // entry.
    for (MixingTransform& entry : m_MixingTransforms)
        if (entry.transformInstanceID == id)
        {
            entry.recursive = recursive;
            return;
        }
    m_MixingTransforms.push_back({id, recursive});
}

// Returns true when a fade has just ended and stopped the state.
bool AnimationState::UpdateAnimationState(double globalTime, Animation& owner)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = m_SyncedSpeed * dt;
    // At speed 0 neither time nor events move, but the fade below still runs on the real time
    // step.
    if (delta != 0)
    {
        const double oldTime = m_Time;
        m_Time += delta;
        const float oldWrapped = m_WrappedTime;
        float newWrapped = oldWrapped + delta;
        AdvanceWrappedTime(oldTime, oldWrapped, delta, newWrapped, owner);
        // The wrapped time keeps its old value while events fire. If it differs now, a receiver
        // has set it, for example through SetTime, and that value must not be overwritten.
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = newWrapped;
    }
    return UpdateFading(dt);
}

// Computes the new wrapped time for the wrap mode and fires the events between the old and the new
// one. When the step crosses a loop end or a turning point, the events are fired in two parts, and
// the second is skipped if the first reports that a receiver has interfered.
bool AnimationState::AdvanceWrappedTime(double oldTime, float oldWrapped, float delta, float& newWrapped,
                                        Animation& owner)
{
    const float start = m_ClipStart;
    const float stop = m_ClipStop;
    const double length = static_cast<double>(stop) - start;
    const bool forward = m_SyncedSpeed >= 0;
    const bool events = HasFlag(kClipHasEvents) && m_Clip != nullptr;
    const int32_t eventCount = m_Clip != nullptr ? static_cast<int32_t>(m_Clip->GetEvents().size()) : 0;
    switch (m_WrapMode)
    {
    case LegacyWrapMode::kDefault:
        if (events)
            FireEvents(forward, owner, false, newWrapped, start, start);
        return true;
    case LegacyWrapMode::kOnce:
    case LegacyWrapMode::kClampForever:
        newWrapped = m_Time < start ? start : m_Time > stop ? stop : static_cast<float>(m_Time);
        if (events)
            FireEvents(forward, owner, false, static_cast<float>(m_Time), start, start);
        return true;
    case LegacyWrapMode::kLoop:
    {
        const bool pastStop = oldWrapped + delta >= stop;
        const bool beforeStart = oldWrapped + delta < start;
        if (pastStop || beforeStart)
            newWrapped = static_cast<float>(start + ((m_Time - start) - length * std::floor((m_Time - start) / length)));
        if (!events)
            return true;
        if (pastStop)
        {
            // The unwrapped time at which the cycle being left began, used to turn an event time
            // back into m_Time. With a range of 0 to 2 and a time of 5, the wrapped time is 1 and
            // c is 5 - 1 - 2 = 2, so an event at 1.5 stands for 3.5.
            const double c = m_Time - (newWrapped - start) - length;
            if (FireEvents(forward, owner, false, stop, start, c))
            {
                m_EventIndex = 0;
                SetEventPosition(EventPosition::kValid);
                FireEvents(forward, owner, false, newWrapped, start, c + length);
            }
        }
        else if (beforeStart)
        {
            // When playing backwards this is again the start of the cycle being left. With a range
            // of 0 to 2 and a time of -0.5, the wrapped time is 1.5 and c is 0.
            const double c = m_Time + (stop - newWrapped);
            if (FireEvents(forward, owner, false, start, start, c))
            {
                m_EventIndex = eventCount - 1;
                SetEventPosition(EventPosition::kValid);
                FireEvents(forward, owner, false, newWrapped, start, c - length);
            }
        }
        else
            FireEvents(forward, owner, false, newWrapped, start, m_Time - (newWrapped - start));
        return true;
    }
    case LegacyWrapMode::kPingPong:
    {
        const float t = static_cast<float>(m_Time);
        const float x = static_cast<float>((t - start) - 2 * length * FloorHalfCycle((t - start) / (2 * length)) - length);
        newWrapped = static_cast<float>(start + (length - std::fabs(x)));
        if (!events)
            return true;
        const int32_t k0 = FloorHalfCycle((oldTime - start) / length);
        const int32_t k1 = FloorHalfCycle((m_Time - start) / length);
        // Tells whether the wrapped time rises in the current half cycle: in even ones it follows
        // the direction of play, in odd ones it runs against it.
        const bool direction = (k1 & 1) == 0 ? forward : !forward;
        const dynamic_array<AnimationEvent>& list = m_Clip->GetEvents();
        if (k0 == k1)
            FireEvents(direction, owner, false, newWrapped, start, m_Time - (newWrapped - start));
        else if (direction)
        {
            const double o = forward ? m_Time - (newWrapped - start) : m_Time + (newWrapped - start);
            if (FireEvents(false, owner, forward, start, start, o))
            {
                // An event exactly at the start has fired in the downward part, so the upward part
                // begins with the one after it.
                m_EventIndex = list[0].time == start ? 1 : 0;
                SetEventPosition(EventPosition::kValid);
                FireEvents(true, owner, !forward, newWrapped, stop, o);
            }
        }
        else
        {
            const double o = forward ? m_Time - (stop - newWrapped) : m_Time + (stop - newWrapped);
            if (FireEvents(true, owner, !forward, stop, stop, o))
            {
                // The same at the other end: an event exactly at stop has already fired. With a
                // single event the index becomes -1, which FireEvents takes as nothing left.
                m_EventIndex = list[eventCount - 1].time == stop ? eventCount - 2 : eventCount - 1;
                SetEventPosition(EventPosition::kValid);
                FireEvents(false, owner, forward, newWrapped, start, o);
            }
        }
        return true;
    }
    default:
        ErrorString("Unknown wrapMode");
        return false;
    }
}

// Fires events from the current index until the target is passed; base and offset turn an event's
// clip time back into m_Time. Returns false if a receiver removed the clip or moved or redirected
// the state, and the caller must then not go on with this step.
bool AnimationState::FireEvents(bool forward, Animation& owner, bool reversed, float target, float base, double offset)
{
    const float w0 = m_WrappedTime;
    const float s0 = m_SyncedSpeed;
    const dynamic_array<AnimationEvent>& events = m_Clip->GetEvents();
    const int32_t count = static_cast<int32_t>(events.size());
    // Finds the nearest event at or beyond the current position in the direction of travel. If
    // there is none, the position becomes kNone, and nothing fires until a search is asked for or
    // a wrap sets the index.
    if (GetEventPosition() == EventPosition::kSearch)
    {
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (events[i].time >= w0)
                    found = i;
        }
        else
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= w0)
                    found = i;
        if (found >= 0)
        {
            m_EventIndex = found;
            SetEventPosition(EventPosition::kValid);
        }
        else
            SetEventPosition(EventPosition::kNone);
    }
    if (GetEventPosition() != EventPosition::kValid || m_EventIndex < 0)
        return true;
    while (m_EventIndex < count)
    {
        const float time = events[m_EventIndex].time;
        // An event exactly at the target fires in this step. The index has moved past it by the
        // next step, so it does not fire again.
        if (forward ? time > target : time < target)
            return true;
        // A copy is passed on, because the receiver may change the clip's event list while the
        // event is being handled.
        AnimationEvent event = events[m_EventIndex];
        FireEvent(event, owner, this, nullptr, nullptr);
        // The receiver may have changed the clip's events: read them again.
        if (m_Clip == nullptr)
            return false;
        if (GetEventPosition() != EventPosition::kSearch)
        {
            m_EventIndex += forward ? 1 : -1;
            if (m_EventIndex < 0)
                return true;
            continue;
        }
        // The receiver reversed or stopped playback without moving the time. The state is set back
        // to exactly the event's time, so that it does not overshoot the point where the change
        // was made.
        if (AnimationStateCpp::Sign(m_SyncedSpeed) != AnimationStateCpp::Sign(s0) && m_WrappedTime == w0)
        {
            m_Time = (reversed ? -(time - base) : (time - base)) + offset;
            m_WrappedTime = time;
            if (m_SyncedSpeed == 0)
                SetEventPosition(EventPosition::kHeld);
            else
            {
                // The index moves off the fired event in the new direction: after event 2 going
                // forward, event 1 is next.
                m_EventIndex += forward ? -1 : 1;
                SetEventPosition(EventPosition::kValid);
            }
        }
        return false;
    }
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    if (!HasFlag(kAutoFadeOutStarted) && AnimationStateCpp::StopsAtClipEnd(m_WrapMode))
    {
        // How far the time has passed the point where the fade-out has to start. With a stop time
        // of 2, a fade-out length of 0.5 and a time of 1.6, it is 0.1; a weight of 1 then drops at
        // speed -2 to 0.8 in this step.
        const float over = m_Speed >= 0 ? static_cast<float>(m_Time - (m_StopTime - m_FadeOutLength))
                                        : static_cast<float>((m_StopTime + m_FadeOutLength) - m_Time);
        if (over > 0)
        {
            FadeTo(0, m_FadeOutLength, true);
            // Has to come after FadeTo, which clears this flag. While it is set, the fade-out is
            // not started again on each step.
            SetFlag(kAutoFadeOutStarted, true);
            // Only the part of the frame past the fade's start counts: advancing by the whole frame
            // again would end the fade early by one frame's length.
            return AdvanceFade(m_FadeOutLength == 0, over);
        }
    }
    return IsFading() ? AdvanceFade(false, dt) : false;
}

bool AnimationState::AdvanceFade(bool instant, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    // The weight has to pass the target, not just reach it, so a fade that lands exactly on it
    // completes one step later. The overshoot is then cut off by setting the weight to the target.
    const bool complete = instant || (m_FadeSpeed > 0 && m_Weight > m_TargetWeight) ||
                          (m_FadeSpeed <= 0 && m_Weight < m_TargetWeight);
    if (!complete)
        return false;
    m_Weight = m_TargetWeight;
    const bool stop = HasFlag(kStopWhenFadedOut);
    m_Flags &= ~(kFading | kAutoFadeOutStarted);
    if (!stop)
        return false;
    // Saved before Stop, which sets the wrapped time back to the beginning.
    m_LastWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

// Gives higher layers their share first and lower layers what remains. States must come sorted by
// descending layer, since only neighbours of equal layer form a group. With weight 0.6 on the
// upper layer and two states of weight 1 below, the results are 0.6, 0.2 and 0.2.
void ComputeLegacyBlendWeights(const AnimationState* const* states, const bool* takesPart, size_t count,
                               float* weightsOut)
{
    LegacyScratch<int32_t> group(count);
    LegacyScratch<float> sums(count);
    int32_t groups = 0;
    int32_t previousLayer = 0;
    for (size_t i = 0; i < count; ++i)
    {
        weightsOut[i] = 0;
        if (!takesPart[i])
            continue;
        if (groups == 0 || states[i]->GetLayer() != previousLayer)
            sums[groups++] = 0;
        previousLayer = states[i]->GetLayer();
        group[i] = groups - 1;
        sums[groups - 1] += states[i]->GetWeight();
    }
    LegacyScratch<float> scale(static_cast<size_t>(groups));
    float remaining = 1;
    for (int32_t g = 0; g < groups; ++g)
    {
        // A layer whose weights add up to more than 1 is scaled down to fit its share; one below 1
        // is not scaled up here, and the rest passes to the layers beneath.
        scale[g] = remaining / std::max(sums[g], 1.0f);
        remaining = std::max(remaining - sums[g] * remaining, 0.0f);
    }
    float total = 0;
    for (size_t i = 0; i < count; ++i)
        if (takesPart[i])
        {
            weightsOut[i] = scale[group[i]] * states[i]->GetWeight();
            total += weightsOut[i];
        }
    // Scales the results to add up to 1, so a single state with weight 0.3 ends up with 1 and is
    // applied in full. If the total is almost zero, all weights become 0 instead of being divided
    // by it.
    const float factor = total <= AnimationStateCpp::kBlendEpsilon ? 0.0f : 1.0f / total;
    for (size_t i = 0; i < count; ++i)
        weightsOut[i] *= factor;
}

ScriptingObjectPtr AnimationState::GetOrCreateScriptObject()
{
    if (ScriptingObjectPtr existing = m_ScriptHandle.Resolve())
        return existing;
    ScriptingClassPtr klass = GetAnimationScriptingClasses()->animationState;
    ScriptingObjectPtr made = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (made == nullptr)
        return nullptr;
    ScriptingObjectWithIntPtrField<AnimationState>(made).SetPtr(this);
    // The strong handle keeps the script object alive until the state is destroyed, so later calls
    // return the same object.
    m_ScriptHandle.AcquireStrong(made);
    return made;
}
