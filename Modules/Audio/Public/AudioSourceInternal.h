#pragma once
// What the audio source's files share: the manager a play needs, the kit's vector and its call report
// (inline: a source's channel update makes several checked calls a frame), and the curve value the
// setters and the per-frame update read.
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3f.h"
#include "StandIns/AudioKit/AudioKitTypes.h"

namespace AudioSourceCpp
{
// The place the source's kit-call reports name, whichever of its files makes the call.
inline constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioSource";

inline constexpr float kMaxReverbZoneMix = 1.1f;

// The manager while audio is on; null when there is none or audio is disabled.
inline AudioManager* EnabledManager()
{
    AudioManager* manager = ::GetAudioManager();
    return manager != nullptr && !manager->GetDisableAudio() ? manager : nullptr;
}

inline float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.m_Curve[0].value : 0.0f;
}

inline AudioKit::Vector Kit(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}

// A channel call reported under the text the kit's users know it by; true when it succeeded.
inline bool KitCall(AudioKit::Result result, const char* text, const char* file, int line)
{
    return ReportKitCallResult(result, text, file, line) == AudioKit::kResultOk;
}
} // namespace AudioSourceCpp
