/*
 * Connects AudioMixer objects to live kit groups: a runtime is built the first time something
 * needs it, then routed, updated and woken through the functions here. EnsureMixerRuntime is the
 * gate for these steps and needs an enabled manager with a kit system. Sound goes from a source
 * into a group's kit output, up to the mixer's master, and from there into a group of another
 * mixer or the manager's FX channel group. Because one mixer may feed another, building one can
 * also build its output mixer and re-route the sources and mixers that feed it.
 */
#include "Modules/Audio/Public/mixer/AudioMixerGlue.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerEffects.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>

namespace AudioMixerGlueCpp
{
constexpr const char* kNotInitialized = "Mixer is not initialized";

AudioManager* EnabledManager()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr && !manager->GetDisableAudio() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

AudioMixer* MixerOf(AudioMixerGroup* group)
{
    return group != nullptr ? group->m_AudioMixer.Resolve() : nullptr;
}
} // namespace AudioMixerGlueCpp

// Returns true at once for a mixer that has a runtime, so it can be called before each use. It
// fails without an enabled manager, without a constant, or when the runtime cannot be created.
bool EnsureMixerRuntime(AudioMixer& mixer)
{
    using namespace AudioMixerGlueCpp;
    AudioManager* manager = EnabledManager();
    if (manager == nullptr)
        return false;
    if (mixer.GetRuntime() != nullptr)
        return true;
    const AudioMixerConstant* constant = mixer.GetConstant();
    if (constant == nullptr)
        return false;
    AudioMixerRuntime* runtime =
        CreateAudioMixerRuntime(*constant, *manager->GetFMODSystem(), mixer.m_StartSnapshot, mixer.m_EnableSuspend);
    if (runtime == nullptr)
        return false;
    // The runtime is stored before routing because RouteMixerOutput calls back into
    // EnsureMixerRuntime; otherwise that call would build another runtime and recurse without end.
    mixer.SetRuntime(runtime);
    mixer.SetUpSinks();
    // Mute and solo are settled before sources are routed, since a muted group hands out the mute
    // group as its output.
    ResolveAudioMixerMuteSolo(*constant, *runtime);
    AudioMixer* output = MixerOf(mixer.m_OutputGroup.Resolve());
    if (output != nullptr && output != &mixer)
        RouteMixerOutput(*output);
    RerouteMixer(mixer);
    ApplyAudioMixerBypass(*constant, *runtime);
    return true;
}

void UpdateMixer(AudioMixer& mixer, float deltaTime)
{
    using namespace AudioMixerGlueCpp;
    AudioManager* manager = EnabledManager();
    if (manager == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(!EnsureMixerRuntime(mixer), kNotInitialized);
    // 10^(threshold / 10) with the runtime's fast exponential.
    const float threshold = mixer.m_EnableSuspend ? FastExp2(3.322996f * 0.1f * mixer.m_SuspendThreshold) : 0.0f;
    // With suspension on, a threshold of -30 dB becomes about 0.001 here; with it off, 0 is
    // passed.
    UpdateAudioMixerRuntime(*mixer.GetConstant(), *mixer.GetRuntime(), *manager->GetFMODSystem(), deltaTime, threshold);
}

AudioKit::ChannelGroup* GetGroupOutput(AudioMixer& mixer, const uint32_t identifier[4])
{
    QUARN_FAIL_RETURN_IF(!EnsureMixerRuntime(mixer), nullptr, AudioMixerGlueCpp::kNotInitialized);
    const int32_t group = FindAudioMixerGroup(*mixer.GetConstant(), identifier);
    return group < 0 ? nullptr : GetAudioMixerGroupOutput(*mixer.GetRuntime(), group);
}

AudioKit::ChannelGroup* GetMixerGroupChannelGroup(AudioMixerGroup& group)
{
    AudioMixer* mixer = AudioMixerGlueCpp::MixerOf(&group);
    return mixer != nullptr ? GetGroupOutput(*mixer, group.m_GroupID.data) : nullptr;
}

void RouteMixerOutput(AudioMixer& mixer)
{
    using namespace AudioMixerGlueCpp;
    AudioManager* manager = EnabledManager();
    if (manager == nullptr)
        return;
    QUARN_FAIL_RETURN_VOID_IF(!EnsureMixerRuntime(mixer), kNotInitialized);
    AudioKit::ChannelGroup* target = manager->GetChannelGroup_FX_UseVolume();
    if (AudioMixerGroup* group = mixer.m_OutputGroup.Resolve())
    {
        AudioKit::ChannelGroup* output = nullptr;
        // A group of this same mixer is refused, as the master would then feed itself; it takes
        // the error path and keeps the FX group chosen above.
        if (AudioMixer* owner = MixerOf(group); owner != nullptr && owner != &mixer)
            output = GetGroupOutput(*owner, group->m_GroupID.data);
        if (output != nullptr)
            target = output;
        else
            ErrorString(Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.",
                               mixer.GetName())
                            .c_str());
    }
    if (target != nullptr)
        AttachAudioMixerMaster(*mixer.GetRuntime(), *target);
}

void RerouteMixer(AudioMixer& mixer)
{
    RouteMixerOutput(mixer);
    if (AudioManager* manager = GetAudioManager())
        RerouteTargetsOf(*manager, &mixer);
}

void RerouteTargetsOf(AudioManager& manager, AudioMixer* mixer)
{
    using namespace AudioMixerGlueCpp;
    const List<AudioMember>& sources = manager.GetMembers(AudioMemberKind::Source);
    for (const ListNode<AudioMember>* node = sources.Front(); node != nullptr; node = sources.Next(*node))
    {
        AudioSource* source = static_cast<AudioSource*>(node->GetData());
        if (mixer == nullptr ||
            MixerOf(PPtr<AudioMixerGroup>(source->GetOutputAudioMixerGroup()).Resolve()) == mixer)
            source->UpdateOutputRouting();
    }
    const List<AudioMember>& mixers = manager.GetMembers(AudioMemberKind::Mixer);
    for (const ListNode<AudioMember>* node = mixers.Front(); node != nullptr; node = mixers.Next(*node))
    {
        AudioMixer* other = static_cast<AudioMixer*>(node->GetData());
        if (other == mixer)
            continue;
        if (mixer == nullptr)
        {
            // A mixer without a runtime is skipped; EnsureMixerRuntime routes it when it is built.
            if (other->GetRuntime() != nullptr)
                RouteMixerOutput(*other);
        }
        else if (MixerOf(other->m_OutputGroup.Resolve()) == mixer && other->GetRuntime() != nullptr)
            RouteMixerOutput(*other);
    }
}

void WakeMixerChain(AudioMixer& mixer)
{
    AudioMixer* at = &mixer;
    // The limit of 64 ends the walk when mixers output into each other in a ring; a mixer that
    // outputs into itself stops after one step.
    for (int depth = 0; at != nullptr && depth < 64; ++depth)
    {
        QUARN_FAIL_RETURN_VOID_IF(!EnsureMixerRuntime(*at), AudioMixerGlueCpp::kNotInitialized);
        SetAudioMixerAwake(*at->GetRuntime(), true);
        AudioMixer* next = AudioMixerGlueCpp::MixerOf(at->m_OutputGroup.Resolve());
        at = next != at ? next : nullptr;
    }
}

void AudioMixer::OnAudioUpdate()
{
    // Without a time manager the delta is 0, so a running transition does not advance.
    const TimeManager* time = GetTimeManagerIfExists();
    const float delta = time == nullptr                            ? 0.0f
                        : m_UpdateMode != kUpdateModeScaledTime ? time->GetUnscaledDeltaTime()
                                                                : time->GetDeltaTime();
    UpdateMixer(*this, delta);
}
