#pragma once
// One playable asset placed on a track for a span of timeline time: its timing (start, length, clip-in,
// speed), its blend and ease windows with their weight curves, what it does before and after its span
// (extrapolation) and the conversion of timeline time into the time of its own playable. A plain stored
// object inside its track, not an engine object. Times are kept within +-1,000,000 s; a non-finite time
// is refused with a logged error. Main thread.
#include "Packages/Timeline/ClipCapabilities.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class TrackBase;

enum class ExtrapolationMode : int32_t
{
    Off = 0,
    Hold = 1,
    Repeat = 2,
    Mirror = 3,
    Extend = 4,
};

class SCRIPT_ATTR(Serializable) TrackClip final : public System::Object, public ISerializationCallbackReceiver
{
    SCRIPT_CLASS(TrackClip, System::Object)

public:
    static constexpr int32_t kFormatVersion = 1;
    static constexpr ClipCapabilities kDefaultCapabilities = ClipCapabilities::CanBlend;
    static constexpr float kDefaultClipLength = 5.0f;
    static constexpr double kMinSpeed = 0.001;
    static constexpr double kMaxSpeed = 1000.0;
    static constexpr double kMinClipLength = 1.0 / 60.0;
    static constexpr double kTimeLimit = 1000000.0;

    // Speed 1, no blends, then parented to the track (which appends it to its clips).
    void Ctor(ScriptRuntime::Ref<TrackBase> track);

    double get_startTime() { return m_StartTime; }
    void set_startTime(double value);
    double get_length() { return m_Length; }
    void set_length(double value);
    double get_endTime() { return m_StartTime + m_Length; }
    double get_sourceOffset();
    void set_sourceOffset(double value) { m_SourceOffset = value; }
    double get_speed();
    void set_speed(double value) { m_Speed = value; }
    ScriptRuntime::Ref<QuarnEngine::Object> get_asset() { return m_PlayableAsset; }
    void set_asset(ScriptRuntime::Ref<QuarnEngine::Object> value) { m_PlayableAsset = value; }
    ScriptRuntime::Ref<System::String> get_displayName() { return m_Label; }
    void set_displayName(ScriptRuntime::Ref<System::String> value) { m_Label = value; }
    ScriptRuntime::Ref<AnimationClip> get_parameterCurves();
    void set_parameterCurves(ScriptRuntime::Ref<AnimationClip> value);
    bool get_ownsRecording() { return m_OwnsRecording; }
    void set_ownsRecording(bool value) { m_OwnsRecording = value; }

    ScriptRuntime::Ref<TrackBase> get_track();
    ScriptRuntime::Ref<TrackBase> get_parentTrack() { return get_track(); }
    ScriptRuntime::Ref<TrackBase> GetParentTrack() { return get_track(); }
    // Moves the clip from its old track (if any) to the new one (if not null).
    void set_track(ScriptRuntime::Ref<TrackBase> value);
    // Only the field: the track's own clip list is its business.
    SCRIPT_HIDDEN void SetTrackField(ScriptRuntime::Ref<TrackBase> track);

    ClipCapabilities get_clipCaps();
    double get_easeInLength();
    void set_easeInLength(double value) { m_EaseInLength = value; }
    double get_easeOutLength();
    void set_easeOutLength(double value) { m_EaseOutLength = value; }
    double get_blendInLength();
    void set_blendInLength(double value) { m_BlendInLength = value; }
    double get_blendOutLength();
    void set_blendOutLength(double value) { m_BlendOutLength = value; }
    bool get_hasBlendIn();
    bool get_hasBlendOut();
    double get_fadeInLength() { return get_hasBlendIn() ? get_blendInLength() : get_easeInLength(); }
    double get_fadeOutLength() { return get_hasBlendOut() ? get_blendOutLength() : get_easeOutLength(); }
    double get_fadeOutStart() { return m_Length - get_fadeOutLength() + m_StartTime; }
    // A stored curve of one key or none reads as the default curve, which is stored then.
    ScriptRuntime::Ref<AnimationCurve> get_fadeInCurve();
    void set_fadeInCurve(ScriptRuntime::Ref<AnimationCurve> value) { m_FadeInCurve = value; }
    ScriptRuntime::Ref<AnimationCurve> get_fadeOutCurve();
    void set_fadeOutCurve(ScriptRuntime::Ref<AnimationCurve> value) { m_FadeOutCurve = value; }

    ExtrapolationMode get_beforeMode();
    void set_beforeMode(ExtrapolationMode value);
    ExtrapolationMode get_afterMode();
    void set_afterMode(ExtrapolationMode value);
    // Written by the track when it computes its clips' extrapolation windows.
    void SetBeforeTime(double time) { m_BeforeTime = time; }
    void SetAfterTime(double time) { m_AfterTime = time; }
    double get_extendedStart();
    double get_extendedLength();

    float FadeInWeight(double time);
    float FadeOutWeight(double time);
    double ToClipTime(double time);
    bool IsBeforeClip(double time);
    bool IsAfterClip(double time);
    static double ExtrapolateTime(ExtrapolationMode mode, double time, double length);

    // The timing that tracks watch for changes: start, length, stored speed and clip-in, both modes.
    int32_t Hash();
    ScriptRuntime::Ref<System::String> ToString() override;

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    // Old data kept the clip-in in timeline time.
    static void UpgradeClipIn(ScriptRuntime::Ref<TrackClip> clip);

    // A NaN or infinite value logs an error and gives the fallback; others are clamped to the limit.
    static double SanitizeTime(double value, double fallback);

    // The stored values, without the capability rules (for tracks and tests).
    SCRIPT_HIDDEN ExtrapolationMode StoredBeforeMode() const { return m_BeforeMode; }
    SCRIPT_HIDDEN ExtrapolationMode StoredAfterMode() const { return m_AfterMode; }
    SCRIPT_HIDDEN double StoredBeforeTime() const { return m_BeforeTime; }
    SCRIPT_HIDDEN double StoredAfterTime() const { return m_AfterTime; }
    SCRIPT_HIDDEN int32_t StoredFormatVersion() const { return m_FormatVersion; }

private:
    bool Has(ClipCapabilities capability) { return HasAny(get_clipCaps(), capability); }

    SCRIPT_ATTR(SerializeField) int32_t m_FormatVersion = 0;
    SCRIPT_ATTR(SerializeField) double m_StartTime = 0.0;
    SCRIPT_ATTR(SerializeField) double m_SourceOffset = 0.0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::Object> m_PlayableAsset;
    SCRIPT_ATTR(SerializeField) double m_Length = 0.0;
    SCRIPT_ATTR(SerializeField) double m_Speed = 1.0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TrackBase> m_Track;
    SCRIPT_ATTR(SerializeField) double m_EaseInLength = 0.0;
    SCRIPT_ATTR(SerializeField) double m_EaseOutLength = 0.0;
    SCRIPT_ATTR(SerializeField) double m_BlendInLength = -1.0;
    SCRIPT_ATTR(SerializeField) double m_BlendOutLength = -1.0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationCurve> m_FadeInCurve;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationCurve> m_FadeOutCurve;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationClip> m_ParameterCurves;
    SCRIPT_ATTR(SerializeField) bool m_OwnsRecording = false;
    SCRIPT_ATTR(SerializeField) ExtrapolationMode m_AfterMode = ExtrapolationMode::Off;
    SCRIPT_ATTR(SerializeField) ExtrapolationMode m_BeforeMode = ExtrapolationMode::Off;
    SCRIPT_ATTR(SerializeField) double m_AfterTime = 0.0;
    SCRIPT_ATTR(SerializeField) double m_BeforeTime = 0.0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_Label;
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::ExtrapolationMode)
