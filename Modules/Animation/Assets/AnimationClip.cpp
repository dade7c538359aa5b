/*
 * Holds one animation in two forms: curves and events, and a runtime constant living in the clip's
 * own allocator. Duration, speed and looping are answered from the constant when there is one,
 * otherwise from plain members or as zero. Changing the sample rate or build settings, or clearing
 * the curves, goes through ClipWasModified, which frees the constant, messages the users and
 * resets the cached range. Transfer carries both forms, and a read ends in CheckReadData.
 * FireEvents walks the time-ordered events over a window of clip time.
 */
#include "Modules/Animation/Assets/AnimationClip.h"

#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

QUARN_IMPLEMENT_OBJECT(AnimationClip, 74, "", TypeFlags::None)

namespace AnimationClipCpp
{
AnimationClipLegacyHook s_LegacyHook = nullptr;
// Shared by all clips, so a change to one clip's events moves it for the others too. The relaxed
// accesses keep the count itself atomic but put no order on the event data.
std::atomic<uint64_t> s_EventsRevision{0};

constexpr float kMinimumSampleRate = 0.00001f;
// A first key at -0.000005 s passes without the compression warning; one at -0.001 s draws it.
constexpr float kNegativeTimeTolerance = -0.00001f;
constexpr int32_t kAnimationTypeLegacy = 1;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Paired by index with kRootCurveNames: entry 3, "MotionQ.x", becomes "RootQ.x". Both lists must
// keep the same order and length.
constexpr const char* kMotionCurveNames[7] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                              "MotionQ.y", "MotionQ.z", "MotionQ.w"};
constexpr const char* kRootCurveNames[7] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x",
                                            "RootQ.y", "RootQ.z", "RootQ.w"};

bool IsAnimatorCurve(const FloatCurve& curve)
{
    return IsAnimatorClass(curve.classID);
}

// Looks only at the first and last key of a curve, so the keys must be in ascending time. Keys
// running from 0.5 to 2 widen a range of (0, 1) to (0, 2). Curves without keys are skipped, as
// they have no first or last key to read.
template <class Curves> void WidenByCurves(const Curves& curves, float& start, float& stop)
{
    for (const auto& entry : curves)
    {
        if (entry.curve.m_Curve.empty())
            continue;
        start = std::min(start, entry.curve.m_Curve.front().time);
        stop = std::max(stop, entry.curve.m_Curve.back().time);
    }
}

template <class Entry, class Curve> void AppendCurve(dynamic_array<Entry>& curves, const Curve& curve, const char* path)
{
    // The reference holds only until the array grows again, so the new entry is filled at once. A
    // null path is stored as the empty string.
    Entry& entry = curves.emplace_back();
    entry.curve = curve;
    entry.path = path != nullptr ? path : "";
}

// The stored compressed curves, noting whether the reader found the field at all (it sizes the
// array only then).
struct StoredCompressedCurves
{
    using value_type = CompressedAnimationCurve;
    dynamic_array<CompressedAnimationCurve>& curves;
    bool present = false;

    size_t size() const { return curves.size(); }
    void resize(size_t count)
    {
        curves.resize_initialized(count);
        present = true;
    }
    CompressedAnimationCurve* data() { return curves.data(); }
    CompressedAnimationCurve* begin() { return curves.begin(); }
    CompressedAnimationCurve* end() { return curves.end(); }
    CompressedAnimationCurve& operator[](size_t index) { return curves[index]; }
};
} // namespace AnimationClipCpp

template <>
struct TransferValueTraits<AnimationClipCpp::StoredCompressedCurves>
    : DefaultTransferTraits<AnimationClipCpp::StoredCompressedCurves>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("vector"); }
    template <class TransferFunction>
    static void Transfer(AnimationClipCpp::StoredCompressedCurves& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(value, kNoMetaFlags);
    }
};

// The range starts as (+infinity, -infinity), the pair GetRange takes to mean that nothing is
// cached yet.
AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode), m_Allocator(label, kinetra::memory::ChainedAllocator::kDefaultBlockSize),
      m_CachedRange(AnimationClipCpp::kInfinity, -AnimationClipCpp::kInfinity)
{
}

void AnimationClip::InitializeClass()
{
    kOnDidDeleteMotion.parameterType = GetTypeStatic();
    kOnDidChangeMotionEvents.parameterType = GetTypeStatic();
}

void AnimationClip::RegisterNameConversions(TransferNameConversions& table)
{
    table.Add("AnimationClip", "m_UseCompression", "m_Compressed");
    table.Add("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

AnimationClip::~AnimationClip()
{
    ClearConstant();
}

void AnimationClip::PreDestroyCleanup()
{
    // The hook runs while the state nodes are still linked, so it can walk them; the null clip
    // tells it that the clip is going away.
    if (AnimationClipCpp::s_LegacyHook != nullptr)
        AnimationClipCpp::s_LegacyHook(nullptr, m_LegacyStates);
    // The nodes belong to whoever linked them, so they are detached and not freed. The next
    // pointer is read before it is cleared, or the walk would stop at the first node.
    for (LegacyClipStateNode* node = m_LegacyStates.first; node != nullptr;)
    {
        LegacyClipStateNode* next = node->next;
        node->previous = node->next = nullptr;
        node = next;
    }
    m_LegacyStates.first = nullptr;
    // Has to come before RemoveAllUsers, which would leave nobody to receive the message.
    SendToUsers(kOnDidDeleteMotion, true);
    RemoveAllUsers();
    Super::PreDestroyCleanup();
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SendToUsers(kOnDidModifyMotion, false);
    InvalidateRange();
    NotifyLegacyHook();
}

void AnimationClip::Reset()
{
    Super::Reset();
    // Of this class's own members only the wrap mode is put back; curves, events and the constant
    // stay as they are.
    m_WrapMode = 0;
}

void AnimationClip::SetName(const char* name)
{
    // Compared before the base class stores the new name, since afterwards GetName would already
    // return it. Null counts as the empty name.
    const bool changed = std::strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (changed)
        SendToUsers(kOnDidModifyMotion, false);
}

// Measures the constant only. A clip built in code with a length of 2 and no constant has a
// duration of 0 here, while GetLength returns 2.
float AnimationClip::GetDuration() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f(0, 0, 0);
    const kinetra::float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

// Scales the average speed by 1 + (half the angular speed) squared. A speed of (3, 0, 4) has
// length 5; with an angular speed of 2 the result is 5 * (1 + 1) = 10. Without a constant both
// inputs are 0, and so is the result.
float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const double length = std::sqrt(double(speed.x) * speed.x + double(speed.y) * speed.y + double(speed.z) * speed.z);
    const double turn = 0.5 * double(GetAverageAngularSpeed());
    return static_cast<float>(length * (1.0 + turn * turn));
}

// The constant decides when there is one. Without it, a single animator float curve whose
// attribute hashes to a humanoid index of kFirstGoalCurve or higher is enough; animator curves
// with lower indices do not make the clip human.
bool AnimationClip::IsHumanMotion() const
{
    if (m_MuscleClip != nullptr)
        return kinetra::HasHumanCurves(*m_MuscleClip);
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (AnimationClipCpp::IsAnimatorCurve(curve) &&
            kinetra::GetHumanoidCurveIndex(kinetra::NameHash(curve.attribute.c_str(), curve.attribute.size())) >
                kinetra::kFirstGoalCurve - 1)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_LoopTime : m_Loop;
}

void AnimationClip::GetClips(dynamic_array<int32_t>& instanceIDs) const
{
    instanceIDs.push_back(GetInstanceID());
}

std::pair<float, float> AnimationClip::GetRange() const
{
    using AnimationClipCpp::kInfinity;
    // A start other than +infinity can only come from an earlier computation, so it marks the
    // cache as filled.
    if (m_CachedRange.first != kInfinity)
        return m_CachedRange;
    // Covers a cached result whose start stayed infinite, for example when the first event's time
    // is not finite but the last one's is.
    if (m_CachedRange.second != -kInfinity)
        return {kInfinity, m_CachedRange.second};
    float start = kInfinity, stop = -kInfinity;
    // A legacy clip skips its constant and takes its range from curves and events. For other clips
    // the constant gives the first bounds, and the curves and events below can only widen them.
    if (!m_Legacy && m_MuscleClip != nullptr)
    {
        start = m_MuscleClip->m_StartTime;
        stop = m_MuscleClip->m_StopTime;
    }
    else if (m_HasCodeLength && m_RotationCurves.empty() && m_EulerCurves.empty() && m_PositionCurves.empty() &&
             m_ScaleCurves.empty() && m_FloatCurves.empty() && m_PPtrCurves.empty())
    {
        // A code-built clip: its length stands for the range its missing curves would give.
        start = 0.0f;
        stop = m_Length;
    }
    AnimationClipCpp::WidenByCurves(m_RotationCurves, start, stop);
    AnimationClipCpp::WidenByCurves(m_EulerCurves, start, stop);
    AnimationClipCpp::WidenByCurves(m_PositionCurves, start, stop);
    AnimationClipCpp::WidenByCurves(m_ScaleCurves, start, stop);
    AnimationClipCpp::WidenByCurves(m_FloatCurves, start, stop);
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        start = std::min(start, curve.curve.front().time);
        // The last object key is held for one more sample: at 60 samples per second, a last key at
        // 1 s gives a stop of about 1.0167 s.
        stop = std::max(stop, curve.curve.back().time + 1.0f / m_SampleRate);
    }
    // Relies on the events being in time order, so the first and last give the extremes. Times
    // that are not finite are left out of the range.
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events.front().time))
            start = std::min(start, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            stop = std::max(stop, m_Events.back().time);
    }
    // Nothing contributed a bound. Caching (0, 1) also keeps the next call from scanning again.
    if (start == kInfinity && stop == -kInfinity)
        return m_CachedRange = {0.0f, 1.0f};
    return m_CachedRange = {start, stop};
}

void AnimationClip::SetSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is refused too; a plain "rate < minimum" would
    // let it through.
    QUARN_LOG_RETURN_VOID_IF(!(rate >= AnimationClipCpp::kMinimumSampleRate), kLogMessage,
                             "Framerate of 0 or less is not allowed", __FILE__, __LINE__, GetInstanceID());
    m_SampleRate = rate;
    // The rate enters the stop of object curves in GetRange, so the cached range cannot outlive
    // the change; the constant is dropped with it.
    ClipWasModified(true);
}

// A clip that is not legacy is judged by its constant alone: one that has curves but has not been
// built yet counts as empty.
bool AnimationClip::IsEmpty() const
{
    if (m_Legacy)
        return m_RotationCurves.empty() && m_EulerCurves.empty() && m_PositionCurves.empty() &&
               m_ScaleCurves.empty() && m_FloatCurves.empty() && m_PPtrCurves.empty() && m_Events.empty();
    return m_MuscleClip == nullptr || m_MuscleClip->m_ValueArrayDeltaCount == 0;
}

bool AnimationClip::HasGenericRootTransform() const
{
    // The stored flag counts only together with a runtime clip, so it reads as false once the
    // constant has been cleared, though the member keeps its value.
    return HasRuntimeClip() && m_HasGenericRootTransform;
}

bool AnimationClip::HasMotionCurves() const
{
    return HasRuntimeClip() && kinetra::HasMotionCurves(*m_MuscleClip);
}

bool AnimationClip::HasRootCurves() const
{
    return HasRuntimeClip() && kinetra::HasRootCurves(*m_MuscleClip);
}

KinetraClipSettings AnimationClip::GetBuildSettings() const
{
    return m_BuildSettings.has_value() ? *m_BuildSettings : DefaultClipSettings(*this);
}

void AnimationClip::SetBuildSettings(const KinetraClipSettings& settings)
{
    m_BuildSettings = settings;
    ClipWasModified(true);
}

// Pass false when the constant in place is the one to keep, as SetRuntimeClip does; true frees it
// before the users are told.
void AnimationClip::ClipWasModified(bool clearConstant)
{
    if (clearConstant)
        ClearConstant();
    SendToUsers(kOnDidModifyMotion, false);
    InvalidateRange();
    NotifyLegacyHook();
}

void AnimationClip::ClearConstant()
{
    // Listeners are told while the constant is still in memory. After the Release below, a pointer
    // into it dangles. With no constant there is nothing to announce, so repeated calls stay
    // quiet.
    if (m_MuscleClip != nullptr)
        Notify(GetNotificationList(), NotificationReason::kRuntimeDataCleared);
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    // Frees every block of the allocator at once, which is why the constant's parts are not freed
    // one by one. Anything else placed in this allocator goes with them.
    m_Allocator.Release();
    m_ClipBindingConstant.Clear();
}

// Frees nothing itself: the allocator must have been emptied before the new constant was built in
// it. A null constant gets size 0, so HasRuntimeClip turns false.
void AnimationClip::SetRuntimeClip(kinetra::ClipMuscleConstant* constant, AnimationClipBindingConstant bindings)
{
    m_MuscleClip = constant;
    m_MuscleClipSize = constant != nullptr ? kinetra::MeasureClipMuscleConstant(*constant) : 0;
    m_ClipBindingConstant = std::move(bindings);
    // Passing true here would free the constant that was just installed.
    ClipWasModified(false);
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// Like the other methods that append a curve, this leaves the constant and the cached range alone.
// If a range was read before the append, GetRange keeps returning it until ClipWasModified or
// another reset of the cache.
void AnimationClip::AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const char* path)
{
    AnimationClipCpp::AppendCurve(m_RotationCurves, curve, path);
}

void AnimationClip::AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path)
{
    AnimationClipCpp::AppendCurve(m_PositionCurves, curve, path);
}

void AnimationClip::AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path)
{
    AnimationClipCpp::AppendCurve(m_ScaleCurves, curve, path);
}

void AnimationClip::AddEulerCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path)
{
    AnimationClipCpp::AppendCurve(m_EulerCurves, curve, path);
}

void AnimationClip::AddFloatCurve(const AnimationCurveTpl<float>& curve, const char* path, const TypeRecord* type,
                                  const char* attribute, PPtr<MonoScript> script)
{
    AnimationClipCpp::AppendCurve(m_FloatCurves, curve, path);
    // The entry just appended is the last one; the shared helper has set its curve and path, and
    // the fields particular to float curves follow.
    FloatCurve& entry = m_FloatCurves.back();
    entry.classID = type;
    entry.attribute = attribute != nullptr ? attribute : "";
    entry.script = script;
}

void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const TypeRecord* type,
                                 const char* attribute, PPtr<MonoScript> script)
{
    PPtrCurve& entry = m_PPtrCurves.emplace_back();
    entry.curve = keys;
    entry.path = path != nullptr ? path : "";
    entry.classID = type;
    entry.attribute = attribute != nullptr ? attribute : "";
    entry.script = script;
}

void AnimationClip::SetLength(float seconds)
{
    // The negated comparison refuses NaN along with 0 and negative lengths; the second test
    // refuses infinity.
    QUARN_FAIL_RETURN_VOID_IF(!(seconds > 0.0f) || !std::isfinite(seconds),
                              Format("AnimationClip '%s': length %g is not above 0", GetName(), seconds).c_str(),
                              GetInstanceID());
    // Events already added keep their times in seconds and are not rescaled. An event at 2 s still
    // holds the range's stop at 2 after the length is set to 1.
    m_Length = seconds;
    m_HasCodeLength = true;
    InvalidateRange();
}

void AnimationClip::SetLooping(bool loop)
{
    // IsLooping reads this only while there is no constant; once one is set, the constant's own
    // flag answers.
    m_Loop = loop;
}

void AnimationClip::AddEvent(const char* functionName, const char* data, float normalizedTime)
{
    // NaN fails both comparisons and is refused as well.
    QUARN_FAIL_RETURN_VOID_IF(!(normalizedTime >= 0.0f && normalizedTime <= 1.0f),
                              Format("AnimationClip '%s': event time %g is outside 0..1", GetName(), normalizedTime).c_str(),
                              GetInstanceID());
    AnimationEvent event;
    event.functionName = functionName != nullptr ? functionName : "";
    event.data = data != nullptr ? data : "";
    // The fraction is taken of the range's stop, which may itself come from curves or earlier
    // events. With a length of 2, a fraction of 0.25 is stored as 0.5 s.
    event.time = normalizedTime * GetLength();
    size_t at = m_Events.size();
    // Searches from the end and steps back only over strictly later events, so an event with an
    // equal time stays in front of the new one.
    while (at > 0 && m_Events[at - 1].time > event.time)
        --at;
    m_Events.insert(m_Events.begin() + at, std::move(event));
    NoteEventsChanged();
    InvalidateRange();
}

void AnimationClip::SetEvents(const AnimationEvent* events, size_t count)
{
    m_Events.assign(events, events + count);
    // The stable sort keeps events with equal times in the order the caller gave, and so in the
    // order they fire going forward.
    std::stable_sort(m_Events.begin(), m_Events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    NoteEventsChanged();
    InvalidateRange();
    // Sent last, so that a user handling the message already sees the new events, the new revision
    // and a fresh range. AddEvent sends no such message.
    SendToUsers(kOnDidChangeMotionEvents, true);
}

uint64_t AnimationClip::GetEventsRevision()
{
    return AnimationClipCpp::s_EventsRevision.load(std::memory_order_relaxed);
}

void AnimationClip::NoteEventsChanged()
{
    AnimationClipCpp::s_EventsRevision.fetch_add(1, std::memory_order_relaxed);
}

// Forward windows fire events in (previous, current], backward ones in [current, previous). An
// event exactly on the border of two adjoining forward windows therefore fires once, in the
// earlier one. The sink receives references into the clip's own array, so that array must not
// change during the call.
void AnimationClip::FireEvents(const AnimationClip& clip, const AnimationEventWindow& window, AnimationEventSink sink,
                               void* context)
{
    const float current = window.currentTime;
    const float previous = window.previousTime;
    const dynamic_array<AnimationEvent>& events = clip.m_Events;
    if (current == previous || events.empty())
        return;
    const float duration = clip.GetDuration();
    int64_t passes = 1;
    // Several passes are needed only when a looping clip has reached its end. Otherwise, and for a
    // clip without a constant, whose duration is 0, the events are taken once at their stored
    // times.
    if (current >= duration && clip.IsLooping() && duration != 0)
    {
        // With a duration of 1, a current time of 2.5 gives floor(2.5) + 1 = 3 passes, starting at
        // 0, 1 and 2.
        const double spans = std::floor(double(current) / double(duration)) + 1;
        // The negated test also stops a NaN quotient, which must not reach the integer cast below.
        // A negative duration can end here too: 0.5 / -1 gives floor(-0.5) + 1 = 0.
        if (!(spans >= 1))
            return;
        // The passes a window can span are bounded by the events it could fire; a huge time gives
        // no more passes than a float can tell apart.
        passes = static_cast<int64_t>(std::min(spans, double(1 << 24)));
    }
    if (current > previous)
    {
        // Time that moved forward under a negative speed fires nothing. The sign bit is tested, so
        // a speed of -0.0 counts as negative.
        if (std::signbit(window.speed))
            return;
        for (int64_t pass = 0; pass < passes; ++pass)
        {
            // An event at time 0 in the newest of several passes sits right on the loop point.
            // With a duration of 1 and a window from 0.9 to 1.2, it would fire at 1.0, and does so
            // only when the window asks for it.
            const bool lastOfMany = passes > 1 && pass == passes - 1;
            for (const AnimationEvent& event : events)
            {
                if (lastOfMany && event.time == 0.0f && !window.fireEventsAtZeroInLastPass)
                    continue;
                // Shifts the event into its pass. For a duration of 1, a window from 1.9 to 2.5
                // and an event at 0.25, the passes give 0.25, 1.25 and 2.25, and only the last
                // lies in the window.
                const float at = duration * float(pass) + event.time;
                // Events are in ascending time, so the later ones in this pass lie beyond the
                // window as well.
                if (at > current)
                    break;
                if (previous < at)
                    sink(event, context);
            }
        }
        return;
    }
    for (int64_t pass = 0; pass < passes; ++pass)
    {
        // Runs from the last event to the first, so that going backward the later event fires
        // first.
        for (size_t i = events.size(); i-- > 0;)
        {
            const float at = events[i].time - duration * float(pass);
            if (current <= at && at < previous)
                sink(events[i], context);
            // The events still to come in this pass are no later than this one, so none of them
            // can lie inside the window.
            if (at <= current)
                break;
        }
    }
}

void AnimationClip::SetLegacyHook(AnimationClipLegacyHook hook)
{
    AnimationClipCpp::s_LegacyHook = hook;
}

void AnimationClip::NotifyLegacyHook()
{
    if (AnimationClipCpp::s_LegacyHook != nullptr)
        AnimationClipCpp::s_LegacyHook(this, m_LegacyStates);
}

void AnimationClip::InvalidateRange()
{
    // Both halves must be reset, because GetRange also treats a finite second value as a cached
    // result.
    m_CachedRange = {AnimationClipCpp::kInfinity, -AnimationClipCpp::kInfinity};
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const
{
    // One output slot per rotation curve, in the same order, so that out[i] belongs to
    // m_RotationCurves[i].
    out.resize_initialized(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        // Only the first key is tested, which is enough for keys in ascending time.
        if (!warned && !curve.curve.m_Curve.empty() &&
            curve.curve.m_Curve.front().time < AnimationClipCpp::kNegativeTimeTolerance)
        {
            warned = true;
            WarningStringObject(Format("Animation Clip %s contains negative time keys. This may cause your animation "
                                       "to look wrong, as negative time keys are not supported in compressed "
                                       "animation clips!",
                                       GetName())
                                    .c_str(),
                                GetInstanceID());
        }
        CompressRotationCurve(curve.curve, curve.path, out[i]);
    }
}

// Replaces the rotation curves altogether; an empty input leaves the clip with none.
void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& curves)
{
    m_RotationCurves.resize_initialized(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        DecompressRotationCurve(curves[i], m_RotationCurves[i].curve, m_RotationCurves[i].path);
}

void AnimationClip::CheckReadData(bool readPastTheData)
{
    // Done before either way out of this method, since a range cached before the read no longer
    // describes the clip.
    InvalidateRange();
    // The reader has named the file; what it read before the end is not a clip.
    if (readPastTheData)
    {
        for (auto* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
            curves->clear();
        m_RotationCurves.clear();
        m_FloatCurves.clear();
        m_PPtrCurves.clear();
        m_Events.clear();
        ClearConstant();
        return;
    }
    // Only the constant is given up here; the curves and events that were read are kept.
    if (m_MuscleClip != nullptr && !kinetra::IsClipMuscleConstantWellFormed(*m_MuscleClip))
    {
        ErrorStringObject(
            Format("AnimationClip '%s': the stored clip constant does not agree with itself; it is dropped", GetName())
                .c_str(),
            GetInstanceID());
        ClearConstant();
    }
}

void AnimationClip::RenameMotionCurvesToRoot()
{
    for (FloatCurve& curve : m_FloatCurves)
    {
        // A float curve on another class may bear the same attribute name, and it must keep it.
        if (!AnimationClipCpp::IsAnimatorCurve(curve))
            continue;
        for (size_t i = 0; i < 7; ++i)
        {
            if (curve.attribute == AnimationClipCpp::kMotionCurveNames[i])
            {
                curve.attribute = AnimationClipCpp::kRootCurveNames[i];
                break;
            }
        }
    }
}

// The describing, writing and reading branches must name the same fields in the same order, or
// data read without a type description would shift. All three depend on m_Compressed, so that flag
// has to be transferred first.
template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool skipCompressed = (transfer.GetFlags() & kTransferSkipCompressedRotationCurves) != 0;
    if constexpr (TransferFunction::IsGeneratingTypeTree())
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHidden);
        if (!m_Compressed || !skipCompressed)
        {
            dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
        }
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // The form not in use is still written, as an empty array, so both fields are present in
        // the data. Only a compressed clip under the skip option leaves out the second field.
        dynamic_array<QuaternionCurve> none(kMemTempAlloc);
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHidden);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
        }
        else
        {
            transfer.Transfer(none, "m_RotationCurves", kMetaHidden);
            if (!skipCompressed)
            {
                CompressRotationCurves(compressed);
                transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
            }
        }
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHidden);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHidden);
        }
        else
        {
            // The plain field is read to move past it, and its content is thrown away. Under the
            // skip option the clip's rotation curves then stay as they were before the read.
            dynamic_array<QuaternionCurve> dropped(kMemTempAlloc);
            transfer.Transfer(dropped, "m_RotationCurves", kMetaHidden);
            if (!skipCompressed)
            {
                // A converting read decompresses only what the data holds: an absent field leaves
                // the clip's curves alone.
                AnimationClipCpp::StoredCompressedCurves stored{compressed};
                transfer.Transfer(stored, "m_CompressedRotationCurves", kMetaHidden);
                // The presence test matters only for a converting read; any other read
                // decompresses whatever it got, even an empty array, which clears the rotation
                // curves.
                if (stored.present || !TransferFunction::IsSafeReading())
                    DecompressRotationCurves(compressed);
            }
        }
    }
}

template <class TransferFunction> void AnimationClip::TransferOldAnimationType(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Runs after m_Legacy has been transferred, so for this older data the animation type has
        // the last word.
        if (transfer.IsVersionAtMost(5))
        {
            // Older data said by an animation type whether only the legacy component plays the clip;
            // data without it was legacy.
            int32_t animationType = AnimationClipCpp::kAnimationTypeLegacy;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == AnimationClipCpp::kAnimationTypeLegacy;
        }
    }
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A read or a remap may give the clip other events.
    NoteEventsChanged();
    transfer.SetVersion(kVersion);
    // A remap visits these four members and leaves. A new member that holds object references has
    // to be added here as well as to the branch below.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_FloatCurves, "m_FloatCurves");
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves");
        transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
        transfer.Transfer(m_Events, "m_Events");
        return;
    }
    else
    {
        // The order of the fields from here on is the stored layout. Moving, adding or dropping
        // one changes the format and calls for a new version.
        transfer.Transfer(m_Legacy, "m_Legacy");
        transfer.Transfer(m_Compressed, "m_Compressed", kMetaNotEditable);
        transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaNotEditable);
        // Pads after the three flags above, so the curve arrays start aligned; reading and writing
        // must align at the same place.
        transfer.Align();
        TransferRotationCurves(transfer);
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kMetaHidden);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHidden);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHidden);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHidden);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHidden);
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        StoredMeshAABB bounds{m_Bounds};
        transfer.Transfer(bounds, "m_Bounds");
        if constexpr (TransferFunction::IsSafeReading())
        {
            // The constant is transferred further down, so in a newly created clip the float
            // curves just read decide whether it is human. Human clips keep their "MotionT" and
            // "MotionQ" names.
            if (transfer.IsVersionAtMost(4) && !IsHumanMotion())
                RenameMotionCurvesToRoot();
        }
        TransferOldAnimationType(transfer);
        kinetra::TransferBlobField(transfer, m_MuscleClip, m_MuscleClipSize, m_Allocator, "m_MuscleClip",
                                   "m_MuscleClipSize");
        transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
        transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", kMetaNotEditable);
        transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", kMetaNotEditable);
        transfer.Align();
        transfer.Transfer(m_Events, "m_Events", kMetaHidden);
    }
    // Comes after the last field, because any of the transfers above may have run past the end of
    // the data.
    if constexpr (TransferFunction::IsReadingAny())
        CheckReadData(transfer.GetCachedReader().IsOutOfBounds());
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AnimationClip)
