/*
 * Maps timeline time to a clip's local time and fade weights, and keeps clip and track in step
 * when the clip changes parent. Most timing getters filter the stored fields through the
 * capabilities reported by the playable asset, so the same stored value can read differently once
 * the asset changes. ToClipTime first picks the extrapolation window, folds the time into the
 * clip's span, then applies speed and clip-in. The fade weights use blend lengths where a blend
 * exists and ease lengths otherwise.
 */
#include "Packages/Timeline/TrackClip.h"

#include "Packages/Timeline/HashUtility.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace QuarnEngine::Timeline
{
namespace
{
ScriptRuntime::Ref<AnimationCurve> DefaultCurve(float startValue, float endValue)
{
    return AnimationCurve::EaseInOut(0.0f, startValue, 1.0f, endValue);
}

// One key or none cannot describe a ramp, so the fade getters treat such a curve as missing.
bool HasManyKeys(const ScriptRuntime::Ref<AnimationCurve>& curve)
{
    return !curve.IsNull() && curve->get_length() > 1;
}
} // namespace

// The -1 blend lengths mean no blend, as get_hasBlendIn and get_hasBlendOut require a value above
// zero. Parenting comes last because it hands this clip to the track's AddClip. The length is
// still 0 here, so the creator has to set it.
void TrackClip::Ctor(ScriptRuntime::Ref<TrackBase> track)
{
    System::Object::Ctor();
    m_Speed = 1.0;
    m_BlendInLength = -1.0;
    m_BlendOutLength = -1.0;
    set_track(track);
}

double TrackClip::SanitizeTime(double value, double fallback)
{
    if (!std::isfinite(value))
    {
        Debug::LogError(SCRIPT_STR("A clip time must be a finite number of seconds; the value is ignored."));
        return fallback;
    }
    return std::clamp(value, -kTimeLimit, kTimeLimit);
}

void TrackClip::set_startTime(double value)
{
    // A refused value falls back to the current start, and negative starts become 0. The track is
    // told its order is stale only when the start really changes.
    const double start = std::max(SanitizeTime(value, m_StartTime), 0.0);
    if (!m_Track.IsNull() && start != m_StartTime)
        m_Track->MarkClipsUnsorted();
    m_StartTime = start;
}

void TrackClip::set_length(double value)
{
    // Zero and negative lengths become the smallest positive double, so a length set here is never
    // 0.
    m_Length = std::max(SanitizeTime(value, m_Length), std::numeric_limits<double>::denorm_min());
}

double TrackClip::get_sourceOffset()
{
    return Has(ClipCapabilities::CanClipIn) ? m_SourceOffset : 0.0;
}

double TrackClip::get_speed()
{
    // The stored speed is limited on reading, not on writing: a stored 0 reads as 0.001. Without
    // the capability the speed reads as 1, whatever is stored.
    return Has(ClipCapabilities::CanChangeSpeed) ? std::max(kMinSpeed, std::min(m_Speed, kMaxSpeed)) : 1.0;
}

ScriptRuntime::Ref<AnimationClip> TrackClip::get_parameterCurves()
{
    return m_ParameterCurves;
}

void TrackClip::set_parameterCurves(ScriptRuntime::Ref<AnimationClip> value)
{
    m_ParameterCurves = value;
}

ScriptRuntime::Ref<TrackBase> TrackClip::get_track()
{
    return m_Track;
}

void TrackClip::set_track(ScriptRuntime::Ref<TrackBase> value)
{
    if (m_Track.Get() == value.Get())
        return;
    // The old track must let go while m_Track still points to it. The field is set before AddClip,
    // so the new track receives a clip that already names it as parent. Null just detaches the
    // clip.
    if (!m_Track.IsNull())
        m_Track->RemoveClip(this);
    m_Track = value;
    if (!m_Track.IsNull())
        m_Track->AddClip(this);
}

void TrackClip::SetTrackField(ScriptRuntime::Ref<TrackBase> track)
{
    m_Track = track;
}

// The asset decides what the clip may do. With no asset, or one that reports no capabilities, only
// blending is allowed.
ClipCapabilities TrackClip::get_clipCaps()
{
    if (ScriptRuntime::Ref<ClipCapabilitySource> source = ScriptRuntime::As<ClipCapabilitySource>(m_PlayableAsset))
        return source->get_clipCaps();
    return kDefaultCapabilities;
}

double TrackClip::get_easeInLength()
{
    // Capping each ease at 49% of the length keeps ease-in and ease-out from overlapping: on a 10
    // s clip each stops at 4.9 s, leaving at least 0.2 s between them.
    return Has(ClipCapabilities::CanBlend) ? std::min(std::max(m_EaseInLength, 0.0), m_Length * 0.49) : 0.0;
}

double TrackClip::get_easeOutLength()
{
    return Has(ClipCapabilities::CanBlend) ? std::min(std::max(m_EaseOutLength, 0.0), m_Length * 0.49) : 0.0;
}

double TrackClip::get_blendInLength()
{
    return Has(ClipCapabilities::CanBlend) ? m_BlendInLength : 0.0;
}

double TrackClip::get_blendOutLength()
{
    return Has(ClipCapabilities::CanBlend) ? m_BlendOutLength : 0.0;
}

bool TrackClip::get_hasBlendIn()
{
    return Has(ClipCapabilities::CanBlend) && m_BlendInLength > 0.0;
}

bool TrackClip::get_hasBlendOut()
{
    return Has(ClipCapabilities::CanBlend) && m_BlendOutLength > 0.0;
}

ScriptRuntime::Ref<AnimationCurve> TrackClip::get_fadeInCurve()
{
    if (!HasManyKeys(m_FadeInCurve))
        m_FadeInCurve = DefaultCurve(0.0f, 1.0f);
    return m_FadeInCurve;
}

ScriptRuntime::Ref<AnimationCurve> TrackClip::get_fadeOutCurve()
{
    if (!HasManyKeys(m_FadeOutCurve))
        m_FadeOutCurve = DefaultCurve(1.0f, 0.0f);
    return m_FadeOutCurve;
}

ExtrapolationMode TrackClip::get_beforeMode()
{
    return Has(ClipCapabilities::CanExtrapolate) ? m_BeforeMode : ExtrapolationMode::Off;
}

void TrackClip::set_beforeMode(ExtrapolationMode value)
{
    // The capability is tested on writing too, so the asset has to be assigned first; otherwise
    // Off is stored and the requested mode is lost.
    m_BeforeMode = Has(ClipCapabilities::CanExtrapolate) ? value : ExtrapolationMode::Off;
}

ExtrapolationMode TrackClip::get_afterMode()
{
    return Has(ClipCapabilities::CanExtrapolate) ? m_AfterMode : ExtrapolationMode::Off;
}

void TrackClip::set_afterMode(ExtrapolationMode value)
{
    m_AfterMode = Has(ClipCapabilities::CanExtrapolate) ? value : ExtrapolationMode::Off;
}

double TrackClip::get_extendedStart()
{
    return m_BeforeMode != ExtrapolationMode::Off ? m_StartTime - m_BeforeTime : m_StartTime;
}

double TrackClip::get_extendedLength()
{
    double length = m_Length;
    // The time after the clip is capped so that an unbounded window still gives a finite length: a
    // 5 s clip with an infinite after-time and 2 s before gives 1,000,007 s.
    if (m_AfterMode != ExtrapolationMode::Off)
        length += std::min(m_AfterTime, kTimeLimit);
    if (m_BeforeMode != ExtrapolationMode::Off)
        length += m_BeforeTime;
    return length;
}

float TrackClip::FadeInWeight(double time)
{
    const double fade = get_fadeInLength();
    if (!Has(ClipCapabilities::CanBlend) || !(fade > Mathf::Epsilon))
        return 1.0f;
    // Position within the fade, 0 to 1. For a start of 10 s and a 2 s fade, time 11 s gives 0.5.
    // The length test above prevents division by zero, and the result is clamped because a custom
    // curve can overshoot.
    const float t = static_cast<float>(time - m_StartTime) / static_cast<float>(fade);
    return Mathf::Clamp01(get_fadeInCurve()->Evaluate(t));
}

float TrackClip::FadeOutWeight(double time)
{
    const double fade = get_fadeOutLength();
    if (!Has(ClipCapabilities::CanBlend) || !(fade > Mathf::Epsilon))
        return 1.0f;
    const float t = static_cast<float>(time - get_fadeOutStart()) / static_cast<float>(fade);
    return Mathf::Clamp01(get_fadeOutCurve()->Evaluate(t));
}

bool TrackClip::IsBeforeClip(double time)
{
    return Has(ClipCapabilities::CanExtrapolate) && m_BeforeMode != ExtrapolationMode::Off && time < m_StartTime &&
           time >= m_StartTime - m_BeforeTime;
}

bool TrackClip::IsAfterClip(double time)
{
    const double end = m_StartTime + m_Length;
    return Has(ClipCapabilities::CanExtrapolate) && m_AfterMode != ExtrapolationMode::Off && time > end &&
           time - end < m_AfterTime;
}

double TrackClip::ExtrapolateTime(ExtrapolationMode mode, double time, double length)
{
    // A zero length would make the fmod calls below return NaN.
    if (length == 0.0)
        return 0.0;
    switch (mode)
    {
    case ExtrapolationMode::Hold:
        return time < 0.0 ? 0.0 : (time > length ? length : time);
    case ExtrapolationMode::Repeat:
        // With length 4, time -1 gives 3 and time 9 gives 1. A time of exactly 4 stays 4 instead
        // of wrapping to 0.
        if (time < 0.0)
            return length - std::fmod(-time, length);
        return time > length ? std::fmod(time, length) : time;
    case ExtrapolationMode::Mirror:
    {
        // Folds time into one forth-and-back period. With length 4, time 5 gives u = 5 and result
        // 3, and time -1 gives u = 7 and result 1.
        const double period = 2.0 * length;
        const double u = time >= 0.0 ? std::fmod(time, period) : period - std::fmod(-time, period);
        return length - std::abs(u - length);
    }
    case ExtrapolationMode::Off:
    case ExtrapolationMode::Extend:
        break;
    }
    return time;
}

double TrackClip::ToClipTime(double time)
{
    if (time < 0.0)
        return time;
    // Extrapolation comes before speed because m_Length is in timeline seconds. With start 10,
    // speed 2 and clip-in 1, time 12 gives 2 * 2 + 1 = 5.
    double local = time - m_StartTime;
    if (IsBeforeClip(time))
        local = ExtrapolateTime(m_BeforeMode, local, m_Length);
    else if (IsAfterClip(time))
        local = ExtrapolateTime(m_AfterMode, local, m_Length);
    return local * get_speed() + get_sourceOffset();
}

int32_t TrackClip::Hash()
{
    return HashUtility::HashCombine(HashUtility::DoubleHash(m_StartTime), HashUtility::DoubleHash(m_Length),
                                    HashUtility::DoubleHash(m_Speed), HashUtility::DoubleHash(m_SourceOffset),
                                    static_cast<int32_t>(m_BeforeMode), static_cast<int32_t>(m_AfterMode));
}

ScriptRuntime::Ref<System::String> TrackClip::ToString()
{
    std::ostringstream text;
    text << "Clip \"" << (m_Label.IsNull() ? std::string() : m_Label->ToUtf8()) << "\" from " << m_StartTime << " s to "
         << get_endTime() << " s, clip-in " << m_SourceOffset << " s, on "
         << (m_Track.IsNull() ? std::string("no track") : m_Track->get_name()->ToUtf8());
    return System::String::FromUtf8(text.str());
}

void TrackClip::OnBeforeSerialize()
{
    m_FormatVersion = kFormatVersion;
}

void TrackClip::OnAfterDeserialize()
{
    // Only data saved without a version is converted, and the next save stamps the version so that
    // it is not scaled again. A clip-in of 2 s at speed 3 becomes 6 s.
    if (m_FormatVersion <= 0)
        UpgradeClipIn(this);
}

void TrackClip::UpgradeClipIn(ScriptRuntime::Ref<TrackClip> clip)
{
    if (clip.IsNull())
        return;
    if (clip->m_SourceOffset > 0.0 && clip->m_Speed > 1.401298464324817e-45)
        clip->m_SourceOffset *= clip->m_Speed;
}
} // namespace QuarnEngine::Timeline
