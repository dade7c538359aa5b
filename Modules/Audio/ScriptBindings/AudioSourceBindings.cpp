// The natives of the script classes QuarnEngine.AudioSource, QuarnEngine.AudioClip and
// QuarnEngine.AudioListener: each turns the script object into its native component or clip and
// forwards. A null receiver, or one whose native object is gone, raises System.NullReferenceException
// with an empty message before anything happens; so does a null or destroyed clip of a one-shot.
// Other clip and mixer-group arguments pass on as null. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>

namespace AudioSourceBindingsCpp
{
// The place the script-side pitch and play warnings name.
constexpr const char* kBindingsFile = "./Modules/Audio/Public/ScriptBindings/Audio.bindings.h";
// The line numbers the warnings report together with kBindingsFile. They are positions in that
// header, not in this file, so moving code here must leave them alone.
constexpr int kInfinitePitchLine = 236;
constexpr int kNaNPitchLine = 242;
constexpr int kDeprecatedDelayLine = 284;
// PlayHelper's delay counts samples at this rate.
constexpr double kLegacyDelayRate = 44100.0;

// Resolves the receiver for the natives of AudioSourceBindings. It returns a reference because a
// receiver without a native object raises instead of coming back as null, so callers use the
// result without a test.
AudioSource& SourceOf(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AudioSource>(self);
}

// Null for a null or destroyed script object.
template <class T> T* NativeOrNull(ScriptingObjectPtr object)
{
    // Reads the native pointer through the wrapper without raising, unlike SourceOf, so an
    // argument may be absent. The pointer is tested before the cast, and callers get null to pass
    // on.
    Object* native = ScriptingObjectWithIntPtrField<Object>(object).GetPtr();
    return native != nullptr ? DynamicObjectCast<T>(native) : nullptr;
}

// Carries a native result back to script. Null is answered here, so GetOrCreateScriptingWrapper is
// only called with an object; a live object without a wrapper gets one at this point.
ScriptingObjectPtr WrapperOrNull(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}
} // namespace AudioSourceBindingsCpp

namespace AudioSourceBindings
{
using AudioSourceBindingsCpp::SourceOf;

// ---- transport ----

float GetPitch(ScriptingObjectPtr source)
{
    return SourceOf(source).GetPitch();
}

void SetPitch(ScriptingObjectPtr source, float pitch)
{
    using namespace AudioSourceBindingsCpp;
    // The receiver is resolved before the pitch is looked at, so a dead source raises even when
    // the pitch would be ignored, and the warnings below have an instance ID to name.
    AudioSource& native = SourceOf(source);
    // True for both positive and negative infinity. An infinite or NaN pitch only logs a warning
    // and the source keeps the pitch it had; every finite value, zero and negatives included, goes
    // on unchanged.
    if (std::isinf(pitch))
        LogWithMode(kModeWarning, "Attempt to set pitch to infinite value from script ignored!", kBindingsFile,
                    kInfinitePitchLine, native.GetInstanceID());
    else if (std::isnan(pitch))
        LogWithMode(kModeWarning, "Attempt to set pitch to NaN value from script ignored!", kBindingsFile, kNaNPitchLine,
                    native.GetInstanceID());
    else
        native.SetPitch(pitch);
}

void PlayHelper(ScriptingObjectPtr source, uint64_t delay)
{
    using namespace AudioSourceBindingsCpp;
    AudioSource& native = SourceOf(source);
    // The warning doesn't stop playback: a non-zero delay is still honoured below. A delay of 0 is
    // the plain play call and logs nothing.
    if (delay != 0)
        LogWithMode(kModeWarning, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                    kBindingsFile, kDeprecatedDelayLine, native.GetInstanceID());
    // A delay reaches Play as negative seconds: 44100 samples become -1.0 and 22050 become -0.5.
    // The cast must come before the minus sign, since negating the unsigned delay would wrap to a
    // huge positive number. A delay of 0 gives -0.0, which compares equal to 0.
    native.Play(-static_cast<double>(delay) / kLegacyDelayRate);
}

// Shares the native Play with PlayHelper, but hands over the time in seconds with its sign
// untouched. The sign matters, because PlayHelper uses negative times for its delays.
void Play(ScriptingObjectPtr self, double time)
{
    SourceOf(self).Play(time);
}

void PlayOneShotHelper(ScriptingObjectPtr source, ScriptingObjectPtr clip, float volumeScale)
{
    AudioSource& native = SourceOf(source);
    // The clip is resolved by the raising lookup rather than NativeOrNull, because PlayOneShot is
    // handed a reference. Both lookups come before the call, so a bad clip raises without starting
    // anything.
    AudioClip& nativeClip = GetNativeOfScriptObject<AudioClip>(clip);
    native.PlayOneShot(nativeClip, volumeScale);
}

void Stop(ScriptingObjectPtr self, bool stopOneShots)
{
    SourceOf(self).Stop(stopOneShots);
}

void Pause(ScriptingObjectPtr self)
{
    SourceOf(self).Pause();
}

void SetScheduledStartTime(ScriptingObjectPtr self, double time)
{
    SourceOf(self).SetScheduledStartTime(time);
}

bool get_isPlaying(ScriptingObjectPtr self)
{
    return SourceOf(self).IsPlaying();
}

float get_time(ScriptingObjectPtr self)
{
    return SourceOf(self).GetTime();
}

void set_time(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetTime(value);
}

// ---- clip and output ----

ScriptingObjectPtr get_clip(ScriptingObjectPtr self)
{
    // A source without a clip gives script a null; only a missing source raises.
    return AudioSourceBindingsCpp::WrapperOrNull(SourceOf(self).GetClip());
}

void set_clip(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AudioSource& native = SourceOf(self);
    // A null or destroyed value arrives as a null clip, so assigning null from script is a valid
    // call that reaches SetClip and not an error.
    native.SetClip(AudioSourceBindingsCpp::NativeOrNull<AudioClip>(value));
}

ScriptingObjectPtr get_outputAudioMixerGroup(ScriptingObjectPtr self)
{
    // The source hands out its group as an instance ID, not a pointer, so each read looks the
    // object up again. An ID that yields no object ends as null in script.
    return AudioSourceBindingsCpp::WrapperOrNull(InstanceIDToObject(SourceOf(self).GetOutputAudioMixerGroup()));
}

void set_outputAudioMixerGroup(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AudioSource& native = SourceOf(self);
    // Only the instance ID is needed from the group, so it is handled as a plain Object and no
    // mixer type is named here.
    Object* group = AudioSourceBindingsCpp::NativeOrNull<Object>(value);
    // 0 is the ID for no group; a null or destroyed value therefore clears the output instead of
    // leaving the previous group in place.
    native.SetOutputAudioMixerGroup(group != nullptr ? group->GetInstanceID() : 0);
}

// ---- settings ----

float get_volume(ScriptingObjectPtr self)
{
    return SourceOf(self).GetVolume();
}

// Unlike SetPitch, this setter and the other float setters below do no filtering of their own: the
// value reaches the component exactly as script gave it.
void set_volume(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetVolume(value);
}

bool get_loop(ScriptingObjectPtr self)
{
    return SourceOf(self).GetLoop();
}

void set_loop(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetLoop(value);
}

void set_playOnAwake(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetPlayOnAwake(value);
}

bool get_ignoreListenerVolume(ScriptingObjectPtr self)
{
    return SourceOf(self).GetIgnoreListenerVolume();
}

void set_ignoreListenerVolume(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetIgnoreListenerVolume(value);
}

bool get_ignoreListenerPause(ScriptingObjectPtr self)
{
    return SourceOf(self).GetIgnoreListenerPause();
}

void set_ignoreListenerPause(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetIgnoreListenerPause(value);
}

int32_t get_velocityUpdateMode(ScriptingObjectPtr self)
{
    return SourceOf(self).GetVelocityUpdateMode();
}

// The mode crosses as a bare integer and is neither checked nor converted here, so its numbering
// must agree between script and SetVelocityUpdateMode.
void set_velocityUpdateMode(ScriptingObjectPtr self, int32_t value)
{
    SourceOf(self).SetVelocityUpdateMode(value);
}

int32_t get_priority(ScriptingObjectPtr self)
{
    return SourceOf(self).GetPriority();
}

void set_priority(ScriptingObjectPtr self, int32_t value)
{
    SourceOf(self).SetPriority(value);
}

bool get_bypassEffects(ScriptingObjectPtr self)
{
    return SourceOf(self).GetBypassEffects();
}

void set_bypassEffects(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetBypassEffects(value);
}

bool get_bypassListenerEffects(ScriptingObjectPtr self)
{
    return SourceOf(self).GetBypassListenerEffects();
}

void set_bypassListenerEffects(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetBypassListenerEffects(value);
}

bool get_bypassReverbZones(ScriptingObjectPtr self)
{
    return SourceOf(self).GetBypassReverbZones();
}

void set_bypassReverbZones(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetBypassReverbZones(value);
}

// ---- spatial settings ----

float get_panStereo(ScriptingObjectPtr self)
{
    return SourceOf(self).GetPanStereo();
}

void set_panStereo(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetPanStereo(value);
}

float get_spatialBlend(ScriptingObjectPtr self)
{
    return SourceOf(self).GetSpatialBlend();
}

void set_spatialBlend(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetSpatialBlend(value);
}

bool get_spatialize(ScriptingObjectPtr self)
{
    return SourceOf(self).GetSpatialize();
}

void set_spatialize(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetSpatialize(value);
}

bool get_spatializePostEffects(ScriptingObjectPtr self)
{
    return SourceOf(self).GetSpatializePostEffects();
}

void set_spatializePostEffects(ScriptingObjectPtr self, bool value)
{
    SourceOf(self).SetSpatializePostEffects(value);
}

float get_reverbZoneMix(ScriptingObjectPtr self)
{
    return SourceOf(self).GetReverbZoneMix();
}

void set_reverbZoneMix(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetReverbZoneMix(value);
}

float get_dopplerLevel(ScriptingObjectPtr self)
{
    return SourceOf(self).GetDopplerLevel();
}

void set_dopplerLevel(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetDopplerLevel(value);
}

float get_spread(ScriptingObjectPtr self)
{
    return SourceOf(self).GetSpread();
}

void set_spread(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetSpread(value);
}

float get_minDistance(ScriptingObjectPtr self)
{
    return SourceOf(self).GetMinDistance();
}

// Sets this one distance only; the maximum isn't read or adjusted here, so script may set the two
// in either order as far as this layer goes.
void set_minDistance(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetMinDistance(value);
}

float get_maxDistance(ScriptingObjectPtr self)
{
    return SourceOf(self).GetMaxDistance();
}

void set_maxDistance(ScriptingObjectPtr self, float value)
{
    SourceOf(self).SetMaxDistance(value);
}

int32_t get_rolloffMode(ScriptingObjectPtr self)
{
    return SourceOf(self).GetRolloffMode();
}

// Passed as a bare integer like the velocity update mode, with the same need for matching numbers
// on both sides.
void set_rolloffMode(ScriptingObjectPtr self, int32_t value)
{
    SourceOf(self).SetRolloffMode(value);
}
} // namespace AudioSourceBindings

namespace AudioClipBindings
{
float get_length(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AudioClip>(self).get_length();
}

bool get_preloadAudioData(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AudioClip>(self).get_preloadAudioData();
}

// The result is the clip's own answer, returned unchanged. A null or destroyed clip raises instead
// of returning false, so false always comes from a live clip.
bool UnloadAudioData(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<AudioClip>(self).UnloadAudioData();
}
} // namespace AudioClipBindings

namespace AudioListenerBindings
{
// Pause is read through a static call, so it belongs to no single listener: there is no receiver
// to resolve and hence no null-reference exception.
bool get_pause()
{
    return AudioListener::GetPause();
}

// Changes the same class-wide state that get_pause reads, so the call needs no listener object
// from script.
void set_pause(bool value)
{
    AudioListener::SetPause(value);
}
} // namespace AudioListenerBindings
